#include <marvix/platform/base/Utf16.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr Duration SendPatience = 10s;

// The thread stands still meanwhile, so a far end that trickles must not hold it for ever: what is
// left of a send gets the same time again, but only ten times.
constexpr int MostResends = 10;
constexpr Duration LongestWait = (1 + MostResends) * SendPatience;

std::size_t Unsent(CommHandle handle) {
    std::size_t bytes = 0;
    return GetOutputQueue(handle, bytes) == ERROR_SUCCESS ? bytes : 0;
}

// False when no byte has left for `patience`, or after LongestWait. What counts is the line: the
// kernel asks for more only when its queue is nearly empty, which takes minutes at a low rate.
bool AwaitOutput(CommHandle handle, const std::function<bool()>& done, Duration patience) {
    const TimePoint limit = DeadlineAfter(LongestWait);
    while (!done()) {
        const Duration left = std::min(patience, limit - Clock::now());
        const auto moved = [&, before = Unsent(handle)] {
            return Unsent(handle) < before || done();
        };
        if (left <= Duration::zero() || !WaitUntil(moved, left)) return false;
    }
    return true;
}

}  // namespace

int QXSerialPort::SendData(const void* data, int size) {
    if (const int code = cfCheckPortState()) return code;
    if (size == 0) return 0;
    if (size < 0 || !data) return errors::InvalidArgument;

    Overlapped write;  // its end lets go of the caller's bytes, however the send ends
    WriteFile(FPortHandle, {static_cast<const Byte*>(data), static_cast<std::size_t>(size)}, write);
    if (!AwaitOutput(
            FPortHandle, [&] { return !write.IsPending(); }, SendPatience)) {
        return errors::PortSend;
    }
    switch (write.Result()) {
        case ERROR_SUCCESS: return 0;
        case ERROR_INVALID_HANDLE: return cfCloseWith(errors::PortClosedAbruptly);
        default: return cfCloseWith(errors::Failed);
    }
}

int QXSerialPort::SendString(std::string_view text) {
    return SendData(text.data(), static_cast<int>(text.size()));
}

int QXSerialPort::SendUNICODEString(const WideString& text) {
    return SendString(AsText(ToUtf16LE(text)));
}

// What SendData has accepted counts as sent, so closing must not simply throw it away.
void QXSerialPort::cfDrain() const {
    DCB state;
    if (GetCommState(FPortHandle, state) != ERROR_SUCCESS) return;
    constexpr int BitsPerBurst = 64 * 10;  // a device takes from the queue in bursts
    const Duration patience = 500ms + Duration(1s) * BitsPerBurst / state.BaudRate;
    AwaitOutput(
        FPortHandle, [this] { return Unsent(FPortHandle) == 0; }, patience);
}

int QXSerialPort::FlushBuffers(bool input, bool output) {
    if (const int code = cfCheckPortState()) return code;
    const SystemError result = PurgeComm(FPortHandle, input, output);
    if (input) {
        BufferIn.Flush();
        FRead.Cancel();
        FReadIdle = true;  // a block that was read but not delivered is as stale as the rest
    }
    return result == ERROR_SUCCESS ? 0 : errors::PortFlush;
}

int QXSerialPort::OutFreeSpace() const {
    std::size_t queued = 0;
    if (!FIsOpened || GetOutputQueue(FPortHandle, queued) != ERROR_SUCCESS) return 0;
    return FMaxSendSize - static_cast<int>(std::min(queued, std::size_t(FMaxSendSize)));
}

}  // namespace marvix
