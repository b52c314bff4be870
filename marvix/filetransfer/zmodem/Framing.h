#pragma once

// ZMODEM's headers and data subpackets as they go on the line.

#include <marvix/platform/base/Bytes.h>

namespace marvix::zmodem {

inline constexpr Byte ZPAD = '*';
inline constexpr Byte ZDLE = 0x18;  ///< also CAN
inline constexpr Byte ZRUB0 = 'l';
inline constexpr Byte ZRUB1 = 'm';
inline constexpr Byte XON = 0x11;
inline constexpr Byte XOFF = 0x13;

inline constexpr std::size_t MaxSubpacket = 1024;

/// Starts a receiver on a host that is still in its shell.
inline constexpr std::string_view ReceiverCommand = "rz\r";
inline constexpr std::string_view OverAndOut = "OO";
inline constexpr std::string_view AbortSequence =
    "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b";

enum class FrameType : Byte {
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZCHALLENGE = 14,
};

enum class HeaderFormat : Byte { None = 0, Binary = 'A', Hex = 'B', Binary32 = 'C' };

enum class FrameEnd : Byte {
    ZCRCE = 'h',  ///< the frame ends, and a header follows
    ZCRCG = 'i',  ///< the frame goes on
    ZCRCQ = 'j',  ///< the frame goes on, and ZACK is expected
    ZCRCW = 'k',  ///< the frame ends, and ZACK is expected
};

[[nodiscard]] constexpr bool GoesOn(FrameEnd end) {
    return end == FrameEnd::ZCRCG || end == FrameEnd::ZCRCQ;
}

struct Header {
    FrameType type{};
    std::int32_t position = 0;  ///< the four data bytes, the first one lowest

    bool operator==(const Header&) const = default;
};

/// CRC-16/XMODEM, going on from `crc`. Over bytes that end with their own CRC it is 0.
[[nodiscard]] std::uint16_t Crc16(ByteView bytes, std::uint16_t crc = 0);

/// Whether the bytes end with their own IEEE 802.3 CRC.
[[nodiscard]] bool HasGoodCrc32(ByteView bytes);

[[nodiscard]] Bytes HexHeader(Header header);
[[nodiscard]] Bytes BinaryHeader(Header header);
[[nodiscard]] Bytes Subpacket(ByteView data, FrameEnd end);

/// How much of `data` the next subpacket takes. It is cut after "~" and after "++", so that nothing
/// on the way takes the file's content for its escape sequence.
[[nodiscard]] std::size_t SubpacketLength(ByteView data);

/// Whether a subpacket with a good CRC looks as if it had lost a byte all the same. The CRC starts
/// at 0 and returns to it, so it misses a lost leading zero, and a lost ZDLE that joins two
/// subpackets into one. Intact data can look so too, but hardly ever does. A length that the
/// subpacket before had too is the sender's habit, and no cause for doubt.
[[nodiscard]] bool IsDoubtful(ByteView data, FrameEnd end, std::size_t lastLength);

}  // namespace marvix::zmodem
