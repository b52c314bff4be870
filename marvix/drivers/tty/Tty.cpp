#include <marvix/drivers/tty/LineSettings.h>
#include <marvix/drivers/tty/Tty.h>

#include <fcntl.h>
#include <linux/major.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace marvix::tty {
namespace {

bool IsPty(int device) {
    struct stat status {};
    return fstat(device, &status) == 0 && major(status.st_rdev) == UNIX98_PTY_SLAVE_MAJOR;
}

// Programs claim a terminal in two ways. The kernel enforces exclusive mode, though not on root; on
// a pty it would outlast a program that is killed, and lock the user out. A lock binds only those
// who ask for it.
bool Claim(int device) {
    int exclusive = 0;
    ioctl(device, TIOCGEXCL, &exclusive);
    return !exclusive && flock(device, LOCK_EX | LOCK_NB) == 0 &&
           (IsPty(device) || ioctl(device, TIOCEXCL) == 0);
}

}  // namespace

std::unique_ptr<Tty> Tty::Open(const std::string& path) {
    UniqueDescriptor device(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device || !Claim(device.Get())) return nullptr;

    std::unique_ptr<Tty> tty(new Tty(std::move(device)));
    if (!tty->Configure({}) || !tty->Purge(true, true)) return nullptr;
    ioctl(tty->FDevice.Get(), TCXONC, TCOON);  // an earlier program may have suspended the output
    tty->SetDataTerminalReady(true);
    tty->TakeLineErrors();
    return tty;
}

Tty::Tty(UniqueDescriptor device)
    : FDevice(std::move(device)),
      FWatch(FDevice.Get(), [this](Readiness ready) { Serve(ready); }) {}

Tty::~Tty() {
    Purge(false, true);  // or the kernel holds the thread for up to half a minute
    ioctl(FDevice.Get(), TIOCNXCL);
    flock(FDevice.Get(), LOCK_UN);
}

bool Tty::Moved(std::ptrdiff_t result) {
    if (result == 0 || (result < 0 && errno != EAGAIN && errno != EINTR)) FFailed = true;
    return result > 0;
}

std::size_t Tty::Read(std::span<Byte> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = read(FDevice.Get(), &buffer[filled], buffer.size() - filled);
        if (!Moved(count)) break;
        filled += static_cast<std::size_t>(count);
    }
    // Where bytes have come, more are likely to. Waking for each few would cost more than all that
    // is done with them, so they are left to gather for less than the pause that ends a block.
    if (filled > 0 && filled < buffer.size()) FGathering.After(4ms);
    FAwaitsInput = filled == 0 && !buffer.empty() && !FFailed;
    FWatch.Want(FAwaitsInput, FAwaitsRoom);
    return filled;
}

std::size_t Tty::Write(ByteView bytes) {
    if (bytes.empty()) return 0;
    const ssize_t result = write(FDevice.Get(), bytes.data(), bytes.size());
    const std::size_t count = Moved(result) ? static_cast<std::size_t>(result) : 0;
    FAwaitsRoom = count < bytes.size() && !FFailed;
    FWatch.Want(FAwaitsInput, FAwaitsRoom);
    return count;
}

// Each wish is served once, so a device that nobody attends to cannot keep the loop awake.
void Tty::Serve(Readiness ready) {
    if (ready.failed) FFailed = true;
    if (ready.readable || FFailed) FAwaitsInput = false;
    if (ready.writable || FFailed) FAwaitsRoom = false;
    FWatch.Want(FAwaitsInput, FAwaitsRoom);
    Raise(OnActivity);
}

std::size_t Tty::Unsent() {
    int count = 0;
    if (ioctl(FDevice.Get(), TIOCOUTQ, &count) != 0 || count <= 0) return 0;

    // No event tells that the queue shrinks, and whoever asks may be waiting for just that.
    constexpr int BitsPerByte = 10;
    const Duration toEmpty = Duration(1s) * count * BitsPerByte / FBaudRate;
    if (!FDraining.IsSet()) FDraining.After(std::clamp<Duration>(toEmpty / 2, 2ms, 50ms));
    return static_cast<std::size_t>(count);
}

bool Tty::Purge(bool input, bool output) {
    // A pty has no queue, and flushing it would take back what the other end is about to read.
    if (output && Unsent() > 0 && ioctl(FDevice.Get(), TCFLSH, TCOFLUSH) != 0) return false;
    return !FFailed && (!input || ioctl(FDevice.Get(), TCFLSH, TCIFLUSH) == 0);
}

bool Tty::Configure(const DCB& state) {
    const termios2 settings = LineSettings(state);
    if (state.BaudRate <= 0 || ioctl(FDevice.Get(), TCSETS2, &settings) != 0) return false;
    FBaudRate = state.BaudRate;
    if (state.fRtsControl == RtsControl::RTS_CONTROL_ENABLE) SetControlLine(TIOCM_RTS, true);
    return true;
}

DWORD Tty::TakeLineErrors() {
    serial_icounter_struct now{};
    FCountsErrors = FCountsErrors && ioctl(FDevice.Get(), TIOCGICOUNT, &now) == 0;
    if (!FCountsErrors) return 0;

    constexpr std::array Flags = {CE_OVERRUN, CE_OVERRUN, CE_RXPARITY, CE_FRAME, CE_BREAK};
    const std::array counts = {now.overrun, now.buf_overrun, now.parity, now.frame, now.brk};
    DWORD errors = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != FErrorCounts[i]) errors |= Flags[i];
    }
    FErrorCounts = counts;
    return errors;
}

Tty::Signals Tty::ControlLines() const {
    int lines = 0;
    ioctl(FDevice.Get(), TIOCMGET, &lines);
    return {.carrier = (lines & TIOCM_CAR) != 0, .clearToSend = (lines & TIOCM_CTS) != 0};
}

void Tty::SetDataTerminalReady(bool ready) {
    SetControlLine(TIOCM_DTR, ready);
}

void Tty::SetControlLine(int line, bool on) {
    ioctl(FDevice.Get(), on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace marvix::tty
