#include <marvix/platform/base/Property.h>

#include <tests/support/Pty.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace marvix::test {

Pty::Pty() : FDeviceEnd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (!FDeviceEnd || unlockpt(DeviceEnd()) != 0) throw std::runtime_error("Cannot open a pty");
    FPath = ptsname(DeviceEnd());
    FPortEnd = UniqueDescriptor(open(FPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));

    termios settings{};
    tcgetattr(FPortEnd.Get(), &settings);
    cfmakeraw(&settings);
    tcsetattr(FPortEnd.Get(), TCSANOW, &settings);
}

void Pty::Send(ByteView bytes) {
    Append(FUnsent, bytes);
    Watch();
}

void Pty::OnReceive(std::function<void(ByteView)> receiver) {
    FReceiver = std::move(receiver);
    Watch();
}

// The port end stays open: while it is, the kernel gives the pty's number to no other pty, so the
// name stays missing and cannot lead another test that runs meanwhile to this one's device.
void Pty::Unplug() {
    FWatch.reset();
    FDeviceEnd = {};
}

void Pty::Watch() {
    if (!FDeviceEnd) return;
    if (!FWatch) {
        fcntl(DeviceEnd(), F_SETFL, O_NONBLOCK);  // only now: a Process expects it to block
        FWatch.emplace(DeviceEnd(), [this](Readiness ready) { Serve(ready); });
    }
    FWatch->Want(FReceiver != nullptr, !FUnsent.empty());
}

void Pty::Serve(Readiness ready) {
    if (ready.writable) {
        const ssize_t sent = write(DeviceEnd(), FUnsent.data(), FUnsent.size());
        if (sent > 0) FUnsent.erase(FUnsent.begin(), FUnsent.begin() + sent);
        Watch();
    }
    if (ready.readable) {
        Byte buffer[4096];
        const ssize_t count = read(DeviceEnd(), buffer, sizeof buffer);
        if (count > 0) Raise(FReceiver, ByteView(buffer, static_cast<std::size_t>(count)));
    }
}

}  // namespace marvix::test
