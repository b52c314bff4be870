#pragma once

#include <marvix/platform/base/UniqueDescriptor.h>
#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/loop/Devices.h>

#include <array>
#include <string>

namespace marvix::tty {

/// A serial port, a USB adapter or a pseudo-terminal.
class Tty final : public ByteChannel {
public:
    /// Opens it for us alone, raw, empty and without flow control. Null when it is missing, in use
    /// or no terminal.
    [[nodiscard]] static std::unique_ptr<Tty> Open(const std::string& path);

    /// What has not left yet is discarded.
    ~Tty() override;

    std::size_t Read(std::span<Byte> buffer) override;
    std::size_t Write(ByteView bytes) override;
    std::size_t Unsent() override;
    bool Purge(bool input, bool output) override;
    [[nodiscard]] bool Failed() const override { return FFailed; }
    bool Configure(const DCB& state) override;
    DWORD TakeLineErrors() override;

    struct Signals {
        bool carrier = false;
        bool clearToSend = false;
    };

    /// A device without control lines has all of them off, and ignores what they are set to.
    [[nodiscard]] Signals ControlLines() const;
    void SetDataTerminalReady(bool ready);

private:
    explicit Tty(UniqueDescriptor device);

    bool Moved(std::ptrdiff_t result);
    void Serve(Readiness ready);
    void SetControlLine(int line, bool on);

    UniqueDescriptor FDevice;
    DescriptorWatch FWatch;
    Alarm FDraining{[this] { Raise(OnActivity); }};
    Alarm FGathering{[this] { Raise(OnActivity); }};
    bool FAwaitsInput = false;
    bool FAwaitsRoom = false;
    bool FFailed = false;
    int FBaudRate = DCB().BaudRate;
    bool FCountsErrors = true;
    std::array<int, 5> FErrorCounts{};
};

}  // namespace marvix::tty
