/*
 * Turns received bytes back into ZMODEM headers and data subpackets, one byte per call. Unescaper
 * pairs each raw byte with the value it stands for, and HeaderDetector and SubpacketCollector take
 * that pair and give a verdict once the CRC is in. The collector has to be reset before each
 * subpacket and told when a hex header came before it, because such a header ends in a line end
 * that is not data.
 */
#include <marvix/filetransfer/zmodem/Decoding.h>

#include <utility>

namespace marvix::zmodem {
namespace {

Byte Unescaped(Byte raw) {
    if (raw == ZRUB0) return 0x7F;
    if (raw == ZRUB1) return 0xFF;
    return (raw & 0x60) == 0x40 ? raw ^ 0x40 : raw;
}

bool IsFrameEnd(LineByte byte) {
    const auto letter = static_cast<FrameEnd>(byte.raw);
    return byte.escaped && letter >= FrameEnd::ZCRCE && letter <= FrameEnd::ZCRCW;
}

}  // namespace

bool Matcher::Completes(Byte byte) {
    FMatched = byte == AsBytes(FPattern)[FMatched] ? FMatched + 1 : 0;
    if (FMatched < FPattern.size()) return false;
    Clear();
    return true;
}

LineByte Unescaper::Decode(Byte raw) {
    const bool flowControl = (raw & 0x7F) == XON || (raw & 0x7F) == XOFF;
    const LineByte byte{raw, FAfterZdle ? Unescaped(raw) : raw, FAfterZdle,
                        flowControl || raw == ZDLE};
    // Flow control can slip in between ZDLE and the byte that it escapes, so it leaves the flag
    // alone.
    if (!flowControl) FAfterZdle = raw == ZDLE;
    return byte;
}

Verdict HeaderDetector::cfIsFramHeader(LineByte byte) {
    if (FStage != Stage::Body) {
        TakePrefix(byte.raw);
        return Verdict::Incomplete;
    }
    if (FFormat == HeaderFormat::Hex) return TakeHexDigit(byte.raw);
    return byte.ignored ? Verdict::Incomplete : TakeBodyByte(byte.value);
}

Header HeaderDetector::Last() const {
    // FBody outlives the verdict, but the body of the next header overwrites it.
    return {static_cast<FrameType>(FBody[0]), LoadLittleEndian<std::int32_t>(FBody, 1)};
}

// Any number of pads will do: the noise before a header may well end with one.
void HeaderDetector::TakePrefix(Byte raw) {
    const auto letter = static_cast<HeaderFormat>(raw);
    if (FStage == Stage::Letter && letter >= HeaderFormat::Binary &&
        letter <= HeaderFormat::Binary32) {
        FStage = Stage::Body;
        FFormat = letter;
        FCount = 0;
        FHighDigit = -1;
    } else if (FStage == Stage::Zdle && raw == ZDLE) {
        FStage = Stage::Letter;
    } else {
        FStage = raw == ZPAD ? Stage::Zdle : Stage::Pad;
    }
}

Verdict HeaderDetector::TakeHexDigit(Byte digit) {
    const std::size_t value = std::string_view("0123456789abcdef").find(static_cast<char>(digit));
    if (value == std::string_view::npos) {
        cfClearRxHeader();
        // The byte that breaks off a hex header may itself be the pad of the next one.
        TakePrefix(digit);
    } else if (FHighDigit < 0) {
        FHighDigit = static_cast<int>(value);
    } else {
        return TakeBodyByte(static_cast<Byte>(std::exchange(FHighDigit, -1) << 4 | value));
    }
    return Verdict::Incomplete;
}

Verdict HeaderDetector::TakeBodyByte(Byte value) {
    const bool crc32 = FFormat == HeaderFormat::Binary32;
    FBody[FCount++] = value;
    // One byte of type, four of data, and a CRC of four bytes or two.
    if (FCount < (crc32 ? 9 : 7)) return Verdict::Incomplete;
    cfClearRxHeader();
    const ByteView body(FBody.data(), FCount);
    return (crc32 ? HasGoodCrc32(body) : Crc16(body) == 0) ? Verdict::Good : Verdict::Bad;
}

void SubpacketCollector::cfClearRxBinBlock(HeaderFormat after) {
    FLineEnd = after == HeaderFormat::Hex ? "\r\n" : "";
    FLength = 0;
    FTailLength = 0;
}

Verdict SubpacketCollector::Take(LineByte byte) {
    if (FLineEnd.starts_with(static_cast<char>(byte.raw & 0x7F))) {
        FLineEnd.remove_prefix(1);
        return Verdict::Incomplete;
    }
    // Anything else ends the wait for the line end, so that a later carriage return counts as
    // data.
    FLineEnd = {};
    if (byte.ignored) return Verdict::Incomplete;

    // Once a frame end has opened the tail, the next two bytes belong to the CRC, whatever they
    // look like.
    if (FTailLength == 0 && !IsFrameEnd(byte)) {
        if (FLength == FBytes.size()) return Verdict::Bad;
        FBytes[FLength++] = byte.value;
        return Verdict::Incomplete;
    }
    FTail[FTailLength++] = byte.value;
    if (FTailLength < FTail.size()) return Verdict::Incomplete;
    // The CRC covers the data and the frame end, and carrying it on over its own two bytes leaves
    // 0.
    return Crc16(FTail, Crc16(Data())) == 0 ? Verdict::Good : Verdict::Bad;
}

}  // namespace marvix::zmodem
