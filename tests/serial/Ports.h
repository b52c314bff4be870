#pragma once

#include <marvix/package/Devices.h>
#include <marvix/platform/loop/Waits.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <tests/support/Pty.h>
#include <tests/support/Testing.h>

namespace marvix::test {

using enum TPortState;
using testing::Pair;

/// A port that remembers what it has seen.
class WatchedPort : public QXSerialPort {
public:
    WatchedPort() {
        OnPortState = [this](TObject*, TPortState state, int param) {
            states.emplace_back(state, param);
        };
        OnReceiveData = [this](TObject*, void* data, int size, HWND&) {
            received.append(static_cast<const char*>(data), size);
            if (slowness > 0ms) Sleep(slowness);
        };
    }

    /// Sends what there is room for, and returns the rest.
    ByteView Offer(ByteView bytes) {
        const int count = std::min(OutFreeSpace(), static_cast<int>(bytes.size()));
        EXPECT_EQ(SendData(bytes.data(), count), 0);
        return bytes.subspan(count);
    }

    std::vector<std::pair<TPortState, int>> states;
    std::string received;
    Duration slowness{};
};

/// COM1, closed, and the device behind it.
class OnPty : public VirtualTime {
protected:
    OnPty() { UseComPort(1, device.Path()); }

    void Listen() {
        device.OnReceive([this](ByteView bytes) { heard += AsText(bytes); });
    }

    Pty device;
    std::string heard;
    WatchedPort port;
};

}  // namespace marvix::test
