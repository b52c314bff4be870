/*
 * Builds ZMODEM headers and subpackets and checks what arrives. A CRC is worked out over the plain
 * bytes and escaping comes after it, so a reader must unescape before it checks. SubpacketLength
 * and IsDoubtful share EndsAtCut, which lets the receiving side know a deliberate early cut from a
 * lost byte.
 */
#include <marvix/filetransfer/zmodem/Framing.h>

#include <algorithm>
#include <array>

namespace marvix::zmodem {
namespace {

constexpr auto Crc16Table = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc & 0x8000 ? 0x1021 : 0);
        // The cast drops the bits shifted out above 16: for byte 1 the loop ends at 0x11021, and
        // the entry is 0x1021.
        table[byte] = static_cast<std::uint16_t>(crc);
    }
    return table;
}();

std::array<Byte, 2> HighFirst(std::uint16_t crc) {
    return {static_cast<Byte>(crc >> 8), static_cast<Byte>(crc)};
}

// Flow control would swallow these, with or without a parity bit.
bool NeedsEscape(Byte byte) {
    constexpr Byte DLE = 0x10;
    const int low = byte & 0x7F;
    return byte == ZDLE || low == DLE || low == XON || low == XOFF;
}

void AppendEscaped(Bytes& line, ByteView bytes) {
    for (const Byte byte : bytes) {
        if (NeedsEscape(byte)) line.push_back(ZDLE);
        // ZDLE itself, 0x18, goes out as 0x18 0x58.
        line.push_back(NeedsEscape(byte) ? byte ^ 0x40 : byte);
    }
}

Bytes WithCrc(Header header) {
    Bytes bytes{static_cast<Byte>(header.type)};
    AppendLittleEndian<std::int32_t>(bytes, header.position);
    for (const Byte byte : HighFirst(Crc16(bytes))) bytes.push_back(byte);
    return bytes;
}

bool EndsAtCut(ByteView data) {
    return AsText(data).ends_with('~') || AsText(data).ends_with("++");
}

}  // namespace

std::uint16_t Crc16(ByteView bytes, std::uint16_t crc) {
    for (const Byte byte : bytes) {
        crc = static_cast<std::uint16_t>(crc << 8 ^ Crc16Table[crc >> 8 ^ byte]);
    }
    return crc;
}

// Only headers have one, so a table would not pay.
bool HasGoodCrc32(ByteView bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const Byte byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return crc == 0xDEBB20E3;
}

Bytes HexHeader(Header header) {
    constexpr std::string_view Digits = "0123456789abcdef";
    Bytes line{ZPAD, ZPAD, ZDLE, static_cast<Byte>(HeaderFormat::Hex)};
    for (const Byte byte : WithCrc(header)) {
        line.push_back(Digits[byte >> 4]);
        line.push_back(Digits[byte & 15]);
    }
    line.push_back('\r');
    line.push_back('\n' | 0x80);
    // XON frees a remote that noise has stopped. After these two it would disturb a stream, or be
    // left over when the session has ended.
    if (header.type != FrameType::ZACK && header.type != FrameType::ZFIN) line.push_back(XON);
    return line;
}

Bytes BinaryHeader(Header header) {
    Bytes line{ZPAD, ZDLE, static_cast<Byte>(HeaderFormat::Binary)};
    AppendEscaped(line, WithCrc(header));
    return line;
}

Bytes Subpacket(ByteView data, FrameEnd end) {
    const auto letter = static_cast<Byte>(end);
    Bytes line;
    // The worst case: each data byte escaped, ZDLE and the letter, and two escaped CRC bytes.
    line.reserve(2 * data.size() + 6);
    AppendEscaped(line, data);
    line.push_back(ZDLE);
    line.push_back(letter);
    // The CRC goes on from the data over the letter, but leaves out the ZDLE before it.
    AppendEscaped(line, HighFirst(Crc16({&letter, 1}, Crc16(data))));
    return line;
}

std::size_t SubpacketLength(ByteView data) {
    const std::size_t limit = std::min(data.size(), MaxSubpacket);
    // Starting at 1 means a cut never gives an empty subpacket; "a~b" gives 2. Only empty data
    // gives 0.
    for (std::size_t length = 1; length < limit; ++length) {
        if (EndsAtCut(data.first(length))) return length;
    }
    return limit;
}

bool IsDoubtful(ByteView data, FrameEnd end, std::size_t lastLength) {
    // 1023 bytes suggest a full block of 1024 that lost one.
    const bool oneShort = data.size() == MaxSubpacket - 1 && data.size() != lastLength;
    if (oneShort && GoesOn(end) && !EndsAtCut(data)) return true;

    constexpr std::size_t TailSize = 3;
    constexpr std::size_t SmallestBlock = 32;  // of a sender that halves its blocks on a bad line
    for (std::size_t length = 1; length + TailSize <= data.size(); ++length) {
        // When two subpackets are joined, the first one's letter and CRC lie in the data. With 32
        // bytes in the first, data[32] is its letter, and the CRC over 35 bytes is 0.
        if (GoesOn(static_cast<FrameEnd>(data[length])) &&
            (length % SmallestBlock == 0 || EndsAtCut(data.first(length))) &&
            Crc16(data.first(length + TailSize)) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace marvix::zmodem
