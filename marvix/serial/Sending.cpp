#include <marvix/serial/UnitQXSerialPort.h>
#include <marvix/serial/Utf16.h>

#include <algorithm>

namespace marvix {

int QXSerialPort::SendData(const void* data, int size) {
    if (const int code = cfCheckPortState()) return code;
    if (size == 0) return 0;
    if (size < 0 || !data) return errors::InvalidArgument;

    Overlapped write;  // its end lets go of the caller's bytes, however the send ends
    WriteFile(FPortHandle, {static_cast<const Byte*>(data), static_cast<std::size_t>(size)}, write);
    while (write.IsPending()) {
        const std::size_t before = write.Transferred();
        if (!WaitUntil([&] { return !write.IsPending() || write.Transferred() > before; }, 10s)) {
            return errors::PortSend;
        }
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
    return SendString(AsText(serial::Utf16LE(text)));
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
