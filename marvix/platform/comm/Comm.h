#pragma once

// Serial communications for components: overlapped reads, writes and waits for line errors.
//
// Every call answers ERROR_INVALID_HANDLE for a handle that is not open. A device that has gone
// makes reads and writes end with ERROR_GEN_FAILURE.

#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/loop/Waits.h>

#include <string_view>

namespace marvix {

inline constexpr SystemError ERROR_OPERATION_ABORTED = 995;
inline constexpr SystemError ERROR_IO_PENDING = 997;

/// One operation that may outlast the call that starts it, and its outcome. The operation uses its
/// caller's buffer until it ends; cancelling, reusing or destroying the record ends it.
class Overlapped {
public:
    /// `onDone` runs at the device level when an operation ends later than its call.
    explicit Overlapped(std::function<void()> onDone = {}) : FOnDone(std::move(onDone)) {}
    Overlapped(const Overlapped&) = delete;
    Overlapped& operator=(const Overlapped&) = delete;
    ~Overlapped() { Cancel(); }

    /// ERROR_IO_PENDING while the operation is outstanding.
    [[nodiscard]] SystemError Result() const { return FResult; }
    [[nodiscard]] bool IsPending() const { return FResult == ERROR_IO_PENDING; }

    /// The bytes moved so far.
    [[nodiscard]] std::size_t Transferred() const { return FTransferred; }

    /// What a wait for line errors has found: CE_ flags.
    [[nodiscard]] DWORD LineErrors() const { return FLineErrors; }

    /// An outstanding operation ends with ERROR_OPERATION_ABORTED.
    void Cancel();

private:
    friend class CommPort;

    std::function<void()> FOnDone;
    Overlapped** FSlot = nullptr;  // where the port keeps it while it is outstanding
    SystemError FResult = ERROR_SUCCESS;
    std::size_t FTransferred = 0;
    DWORD FLineErrors = 0;
};

/// A read ends when its buffer is full, or at the first of these.
struct COMMTIMEOUTS {
    Duration ReadIntervalTimeout = Forever;       ///< the silence after a byte
    Duration ReadTotalTimeoutConstant = Forever;  ///< the time since the read began
};

inline constexpr std::string_view ComPortPrefix = R"(\\.\COM)";

/// Opens ComPortPrefix + number, unshared. 0 when the port is missing or in use.
[[nodiscard]] CommHandle CreateFileA(std::string_view name);

[[nodiscard]] SystemError GetCommState(CommHandle handle, DCB& state);
[[nodiscard]] SystemError SetCommState(CommHandle handle, const DCB& state);
[[nodiscard]] SystemError SetCommTimeouts(CommHandle handle, const COMMTIMEOUTS& timeouts);

/// Gives the handle an output queue in front of the device's own. So however little the device
/// takes, a write of up to `outQueue` minus GetOutputQueue bytes ends at once.
[[nodiscard]] SystemError SetupComm(CommHandle handle, std::size_t outQueue);

/// How many bytes, of all that were written, have not left the device.
[[nodiscard]] SystemError GetOutputQueue(CommHandle handle, std::size_t& bytes);

/// Each returns the record's Result. A handle has one operation of each kind at a time; a second
/// one fails with ERROR_ACCESS_DENIED.
SystemError ReadFile(CommHandle handle, std::span<Byte> buffer, Overlapped& record);
SystemError WriteFile(CommHandle handle, ByteView bytes, Overlapped& record);

/// Waits for the line errors that happen from now on.
SystemError WaitCommEvent(CommHandle handle, Overlapped& record);

/// Empties the queues, and aborts the read (`input`) or the write (`output`) that is outstanding.
[[nodiscard]] SystemError PurgeComm(CommHandle handle, bool input, bool output);

}  // namespace marvix
