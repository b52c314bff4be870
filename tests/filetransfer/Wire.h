#pragma once

#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/loop/Devices.h>

#include <algorithm>

namespace marvix::test {

/// While one exists, it is the device behind every COM port, and the test is the remote.
class Wire {
public:
    Wire() : FPrevious(SetComPortDriver([this](int) { return FChannel; })) {}
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;
    ~Wire() { SetComPortDriver(FPrevious); }

    void Send(ByteView bytes) {
        Append(FChannel->incoming, bytes);
        FChannel->activity.After(0ms);
    }

    /// What the port has written since the last call.
    std::string Take() { return std::exchange(FChannel->outgoing, {}); }

    /// Holds the port back with flow control once it has written this much more.
    void Accept(std::size_t bytes) {
        FChannel->room = bytes;
        FChannel->activity.After(0ms);
    }

private:
    struct Channel : ByteChannel {
        std::size_t Read(std::span<Byte> buffer) override {
            const auto count = std::min(std::ssize(buffer), std::ssize(incoming));
            std::copy_n(incoming.begin(), count, buffer.begin());
            incoming.erase(incoming.begin(), incoming.begin() + count);
            return count;
        }

        std::size_t Write(ByteView bytes) override {
            const std::size_t count = std::min(bytes.size(), room);
            outgoing += AsText(bytes.first(count));
            room -= count;
            return count;
        }

        bool Purge(bool input, bool) override {
            if (input) incoming.clear();
            return true;
        }

        Bytes incoming;
        std::string outgoing;
        std::size_t room = SIZE_MAX;
        Alarm activity{[this] { Raise(OnActivity); }};
    };

    std::shared_ptr<Channel> FChannel = std::make_shared<Channel>();
    ComPortDriver FPrevious;
};

}  // namespace marvix::test
