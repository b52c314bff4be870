#include <marvix/platform/comm/CommPort.h>

#include <algorithm>

namespace marvix {

void Overlapped::Cancel() {
    if (!FSlot) return;
    *std::exchange(FSlot, nullptr) = nullptr;
    FResult = ERROR_OPERATION_ABORTED;
}

CommPort::CommPort(std::shared_ptr<ByteChannel> channel) : FChannel(std::move(channel)) {
    FChannel->OnActivity = [this] { Serve(); };
}

CommPort::~CommPort() {
    FChannel->OnActivity = nullptr;
    End(FRead, ERROR_INVALID_HANDLE);
    End(FWrite, ERROR_INVALID_HANDLE);
    End(FLineWait, ERROR_INVALID_HANDLE);
}

SystemError CommPort::Refuse(Overlapped& record, SystemError why) {
    record.Cancel();
    record.FTransferred = 0;
    record.FLineErrors = 0;
    return record.FResult = why;
}

SystemError CommPort::Begin(Overlapped*& slot, Overlapped& record, Step step) {
    Refuse(record, ERROR_IO_PENDING);
    slot = &record;
    record.FSlot = &slot;
    const SystemError result = (this->*step)();
    if (result != ERROR_IO_PENDING) record.Cancel();
    return record.FResult = result;
}

void CommPort::End(Overlapped*& slot, SystemError result) {
    if (!slot || result == ERROR_IO_PENDING) return;
    Overlapped& record = *slot;
    record.Cancel();
    record.FResult = result;
    Raise(record.FOnDone);
}

SystemError CommPort::Read(std::span<Byte> buffer, Overlapped& record) {
    record.Cancel();
    if (FRead) return Refuse(record, ERROR_ACCESS_DENIED);
    FReadBuffer = buffer;
    FReadDeadline = DeadlineAfter(timeouts.ReadTotalTimeoutConstant);
    FGapDeadline = Never;
    return Begin(FRead, record, &CommPort::ContinueRead);
}

SystemError CommPort::Write(ByteView bytes, Overlapped& record) {
    record.Cancel();
    if (FWrite) return Refuse(record, ERROR_ACCESS_DENIED);
    FWriteBytes = bytes;
    DrainQueue();
    return Begin(FWrite, record, &CommPort::ContinueWrite);
}

SystemError CommPort::WaitForLineErrors(Overlapped& record) {
    record.Cancel();
    if (FLineWait) return Refuse(record, ERROR_ACCESS_DENIED);
    FChannel->TakeLineErrors();
    return Begin(FLineWait, record, &CommPort::ContinueLineWait);
}

// Both or neither: a channel that has taken the whole queue will not ask for more.
void CommPort::ServeOutput() {
    DrainQueue();
    if (FWrite) End(FWrite, ContinueWrite());
}

void CommPort::Serve() {
    ServeOutput();
    if (FLineWait) End(FLineWait, ContinueLineWait());
    if (FRead) End(FRead, ContinueRead());
}

SystemError CommPort::ContinueRead() {
    std::size_t& filled = FRead->FTransferred;
    if (const std::size_t count = FChannel->Read(FReadBuffer.subspan(filled))) {
        filled += count;
        FGapDeadline = DeadlineAfter(timeouts.ReadIntervalTimeout);
    }

    FReadAlarm.Cancel();
    // The last words of a device that has gone are still delivered; the next read fails.
    if (FChannel->Failed()) return filled > 0 ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
    const TimePoint deadline = std::min(FReadDeadline, FGapDeadline);
    if (filled == FReadBuffer.size() || Clock::now() >= deadline) return ERROR_SUCCESS;
    FReadAlarm.At(deadline);
    return ERROR_IO_PENDING;
}

SystemError CommPort::ContinueWrite() {
    std::size_t& taken = FWrite->FTransferred;
    if (FQueue.empty()) taken += FChannel->Write(FWriteBytes.subspan(taken));
    if (FChannel->Failed()) return ERROR_GEN_FAILURE;

    const std::size_t room = queueLimit - std::min(queueLimit, FQueue.size());
    const std::size_t count = std::min(room, FWriteBytes.size() - taken);
    Append(FQueue, FWriteBytes.subspan(taken, count));
    taken += count;
    return taken == FWriteBytes.size() ? ERROR_SUCCESS : ERROR_IO_PENDING;
}

SystemError CommPort::ContinueLineWait() {
    FLineWait->FLineErrors = FChannel->TakeLineErrors();
    return FLineWait->FLineErrors != 0 ? ERROR_SUCCESS : ERROR_IO_PENDING;
}

void CommPort::DrainQueue() {
    if (FQueue.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(FChannel->Write(FQueue));
    FQueue.erase(FQueue.begin(), FChannel->Failed() ? FQueue.end() : FQueue.begin() + count);
}

std::size_t CommPort::Unsent() {
    ServeOutput();
    const std::size_t waiting = FWrite ? FWriteBytes.size() - FWrite->FTransferred : 0;
    return waiting + FQueue.size() + FChannel->Unsent();
}

SystemError CommPort::Purge(bool input, bool output) {
    if (input) End(FRead, ERROR_OPERATION_ABORTED);
    if (output) {
        End(FWrite, ERROR_OPERATION_ABORTED);
        FQueue.clear();
    }
    return FChannel->Purge(input, output) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

SystemError CommPort::Configure(const DCB& state) {
    if (!FChannel->Configure(state)) return ERROR_INVALID_PARAMETER;
    FState = state;
    return ERROR_SUCCESS;
}

}  // namespace marvix
