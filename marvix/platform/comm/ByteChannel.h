#pragma once

// What a driver implements to carry bytes: a serial device, or the data modem of a call.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/Property.h>
#include <marvix/platform/base/System.h>

#include <functional>
#include <memory>

namespace marvix {

enum class CommParity { NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY };
enum class CommStopBits { ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS };
enum class RtsControl { RTS_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE };

/// The settings of a serial line. The initial values are those of a port that was just opened.
struct DCB {
    int BaudRate = 115200;
    int ByteSize = 8;
    CommParity Parity = CommParity::NOPARITY;
    bool fParity = false;  ///< received parity is checked
    CommStopBits StopBits = CommStopBits::ONESTOPBIT;
    bool fOutxCtsFlow = false;
    RtsControl fRtsControl = RtsControl::RTS_CONTROL_ENABLE;
    bool fOutX = false;
    bool fInX = false;
    Byte XonChar = 17;
    Byte XoffChar = 19;
};

inline constexpr DWORD CE_OVERRUN = 0x02;
inline constexpr DWORD CE_RXPARITY = 0x04;
inline constexpr DWORD CE_FRAME = 0x08;
inline constexpr DWORD CE_BREAK = 0x10;

/// A two-way stream of bytes with a queue in each direction. It works at the loop's device level,
/// and none of its calls waits.
class ByteChannel {
public:
    ByteChannel() = default;
    ByteChannel(const ByteChannel&) = delete;
    ByteChannel& operator=(const ByteChannel&) = delete;
    virtual ~ByteChannel() = default;

    /// Takes what has arrived, as far as it fits, and returns the count.
    virtual std::size_t Read(std::span<Byte> buffer) = 0;

    /// Queues as many of the bytes as there is room for, and returns the count.
    virtual std::size_t Write(ByteView bytes) = 0;

    /// How many written bytes have not left yet.
    virtual std::size_t Unsent() { return 0; }

    /// Discards what has arrived, what has not left, or both. False when that failed.
    virtual bool Purge(bool input, bool output) = 0;

    /// The device is gone for good. The end of a call is no failure: its channel falls silent and
    /// swallows what is written, and the line tells the rest.
    [[nodiscard]] virtual bool Failed() const { return false; }

    /// False when the device refuses the settings.
    virtual bool Configure(const DCB&) { return true; }

    /// The CE_ flags of the line errors since the last call.
    virtual DWORD TakeLineErrors() { return 0; }

    /// Set by the channel's user. The driver raises it when a Read or a Write that fell short is
    /// worth repeating, and when the device fails; never from inside one of the calls above.
    /// Raising it without cause does no harm. The handler calls back into the channel.
    std::function<void()> OnActivity;
};

/// An open channel, as components know it (Comm.h). 0 is none; handles are never reused.
using CommHandle = DWORD;

/// The handle takes over OnActivity, and holds on to the channel until CloseHandle.
[[nodiscard]] CommHandle CreateCommHandle(std::shared_ptr<ByteChannel> channel);

/// What is outstanding on the handle ends with ERROR_INVALID_HANDLE. False when it is not open.
bool CloseHandle(CommHandle handle);

/// Opens the COM port of that number, from 1, for one user alone; null when it cannot.
using ComPortDriver = std::function<std::shared_ptr<ByteChannel>(int number)>;

/// Returns the driver that it replaces.
ComPortDriver SetComPortDriver(ComPortDriver driver);

}  // namespace marvix
