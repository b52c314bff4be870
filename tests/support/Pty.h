#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/UniqueDescriptor.h>
#include <marvix/platform/loop/Devices.h>

#include <string>

namespace marvix::test {

/// A raw pseudo-terminal. The code under test opens Path() as its serial port, and the test plays
/// the device. It works at the loop's device level, on either clock.
class Pty {
public:
    Pty();

    [[nodiscard]] const std::string& Path() const { return FPath; }

    /// Queues bytes for the port; they go out as it takes them.
    void Send(ByteView bytes);
    void Send(std::string_view text) { Send(AsBytes(text)); }
    [[nodiscard]] std::size_t Unsent() const { return FUnsent.size(); }

    /// Passes on whatever the port writes. Without a receiver, nothing is read.
    void OnReceive(std::function<void(ByteView)> receiver);

    /// The device's end, for a Process that plays the device instead.
    [[nodiscard]] int DeviceEnd() const { return FDeviceEnd.Get(); }

    /// Makes the device disappear. Its name stays unused while the Pty exists.
    void Unplug();

private:
    void Serve(Readiness ready);
    void Watch();

    UniqueDescriptor FDeviceEnd;
    UniqueDescriptor FPortEnd;  // held open, so that the device survives the port's closing
    std::string FPath;
    std::optional<DescriptorWatch> FWatch;
    std::function<void(ByteView)> FReceiver;
    Bytes FUnsent;
};

}  // namespace marvix::test
