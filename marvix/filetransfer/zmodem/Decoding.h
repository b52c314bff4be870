#pragma once

// From received bytes back to headers and subpackets, one byte at a time.

#include <marvix/filetransfer/zmodem/Framing.h>

#include <array>

namespace marvix::zmodem {

/// Spots a pattern in a stream. The byte that breaks a partial match does not start a new one.
class Matcher {
public:
    explicit Matcher(std::string_view pattern) : FPattern(pattern) {}

    [[nodiscard]] bool Completes(Byte byte);
    void Clear() { FMatched = 0; }

private:
    std::string_view FPattern;
    std::size_t FMatched = 0;
};

/// A received byte, and what it stands for.
struct LineByte {
    Byte raw;
    Byte value;
    bool escaped;  ///< it follows ZDLE
    bool ignored;  ///< ZDLE itself, and flow control
};

class Unescaper {
public:
    [[nodiscard]] LineByte Decode(Byte raw);

private:
    bool FAfterZdle = false;
};

enum class Verdict { Incomplete, Good, Bad };

/// Finds headers among other bytes. After a verdict it looks for the next one.
class HeaderDetector {
public:
    [[nodiscard]] Verdict cfIsFramHeader(LineByte byte);
    void cfClearRxHeader() { FStage = Stage::Pad; }

    /// Of the header that was judged last.
    [[nodiscard]] Header Last() const;
    [[nodiscard]] HeaderFormat Format() const { return FFormat; }

private:
    enum class Stage { Pad, Zdle, Letter, Body };  // what comes next

    void TakePrefix(Byte raw);
    Verdict TakeHexDigit(Byte digit);
    Verdict TakeBodyByte(Byte value);

    Stage FStage = Stage::Pad;
    HeaderFormat FFormat = HeaderFormat::None;
    std::array<Byte, 9> FBody{};
    std::size_t FCount = 0;
    int FHighDigit = -1;
};

/// Gathers one data subpacket. One that is longer than MaxSubpacket is bad.
class SubpacketCollector {
public:
    /// For the subpacket that follows a header of this format, or another subpacket.
    void cfClearRxBinBlock(HeaderFormat after = HeaderFormat::None);

    /// After a verdict it needs cfClearRxBinBlock.
    [[nodiscard]] Verdict Take(LineByte byte);

    [[nodiscard]] ByteView Data() const { return {FBytes.data(), FLength}; }
    [[nodiscard]] FrameEnd End() const { return static_cast<FrameEnd>(FTail[0]); }

private:
    std::string_view FLineEnd;  // what is still to come of a hex header
    std::array<Byte, MaxSubpacket> FBytes{};
    std::size_t FLength = 0;
    std::array<Byte, 3> FTail{};  // the frame end and the CRC
    std::size_t FTailLength = 0;
};

}  // namespace marvix::zmodem
