#pragma once

#include <marvix/platform/comm/Comm.h>
#include <marvix/platform/loop/Devices.h>

namespace marvix {

/// What stands behind a CommHandle: it runs overlapped operations on a channel.
class CommPort {
public:
    explicit CommPort(std::shared_ptr<ByteChannel> channel);
    CommPort(const CommPort&) = delete;
    CommPort& operator=(const CommPort&) = delete;
    ~CommPort();

    SystemError Read(std::span<Byte> buffer, Overlapped& record);
    SystemError Write(ByteView bytes, Overlapped& record);
    SystemError WaitForLineErrors(Overlapped& record);
    SystemError Purge(bool input, bool output);
    SystemError Configure(const DCB& state);

    [[nodiscard]] const DCB& State() const { return FState; }
    [[nodiscard]] std::size_t Unsent();

    /// Ends an operation that never began.
    static SystemError Refuse(Overlapped& record, SystemError why);

    COMMTIMEOUTS timeouts;
    std::size_t queueLimit = 0;

private:
    using Step = SystemError (CommPort::*)();

    SystemError Begin(Overlapped*& slot, Overlapped& record, Step step);
    static void End(Overlapped*& slot, SystemError result);
    void Serve();
    void ServeOutput();

    // Each takes its operation as far as it can go, and answers ERROR_IO_PENDING or the outcome.
    SystemError ContinueRead();
    SystemError ContinueWrite();
    SystemError ContinueLineWait();

    void DrainQueue();

    std::shared_ptr<ByteChannel> FChannel;
    DCB FState;

    Overlapped* FRead = nullptr;
    std::span<Byte> FReadBuffer;
    TimePoint FReadDeadline;
    TimePoint FGapDeadline;
    Alarm FReadAlarm{[this] { Serve(); }};

    Overlapped* FWrite = nullptr;
    ByteView FWriteBytes;
    Bytes FQueue;

    Overlapped* FLineWait = nullptr;
};

}  // namespace marvix
