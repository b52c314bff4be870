#pragma once

// Bits over a stream, the most significant first.

#include <marvix/platform/classes/Streams.h>

#include <array>
#include <bit>
#include <cstring>

namespace marvix::lh5 {

inline constexpr std::size_t ByteBufferSize = 8192;

template <class Word>
Word LoadWord(const Byte* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

/// Converts between the host's byte order and the highest byte first.
inline std::uint64_t BigEndian(std::uint64_t word) {
    return std::endian::native == std::endian::big ? word : __builtin_bswap64(word);
}

class BitWriter {
public:
    explicit BitWriter(TStream& dest) : FDest(dest) {}

    /// `value` has no more than `count` bits, and `count` is at most 32.
    void Put(int count, std::uint32_t value) {
        FBits = FBits << count | value;
        FCount += count;
        const std::uint64_t word = BigEndian(FBits << 1 << (63 - FCount));
        std::memcpy(&FBuffer[FUsed], &word, sizeof word);
        FUsed += FCount / 8;
        FCount %= 8;
        if (FUsed >= ByteBufferSize) WriteBuffer();
    }

    /// Completes the last byte with zeros.
    void Finish() {
        Put(7, 0);
        WriteBuffer();
    }

    [[nodiscard]] bool Failed() const { return FFailed; }

private:
    void WriteBuffer() {
        FFailed = FFailed || !FDest.WriteAll({FBuffer.data(), FUsed});
        FUsed = 0;
    }

    TStream& FDest;
    std::array<Byte, ByteBufferSize + sizeof(std::uint64_t)> FBuffer{};
    std::size_t FUsed = 0;
    std::uint64_t FBits = 0;
    unsigned FCount = 0;
    bool FFailed = false;
};

/// The bytes under a BitReader. Zeros follow the end of the stream, for the look-ahead.
class ByteSupply {
public:
    explicit ByteSupply(TStream& source) : FSource(source) {}

    /// Keeps the unread bytes from `next` on, and adds to them. There is at least a word.
    ByteView Renew(const Byte* next) {
        const std::size_t kept = next ? &FBuffer[FHeld] - next : 0;
        std::memmove(FBuffer.data(), &FBuffer[FHeld - kept], kept);
        const int read = FPadding == 0 ? FSource.Read(&FBuffer[kept], ByteBufferSize) : 0;
        FHeld = kept + read;
        if (FHeld < WordSize) {
            std::memset(&FBuffer[FHeld], 0, WordSize);
            FHeld += WordSize;
            FPadding += WordSize;
        }
        return {FBuffer.data(), FHeld};
    }

    /// How many zeros have been made up.
    [[nodiscard]] std::int64_t Padding() const { return FPadding; }

    static constexpr std::size_t WordSize = sizeof(std::uint64_t);

private:
    TStream& FSource;
    std::array<Byte, ByteBufferSize + WordSize> FBuffer{};
    std::size_t FHeld = 0;
    std::int64_t FPadding = 0;
};

/// Small enough that a hot loop can work on a copy in registers.
class BitReader {
public:
    explicit BitReader(ByteSupply& supply) : FSupply(&supply) {}

    /// Makes at least 56 bits ready for Peek and Take.
    void Refill() {
        if (FEnd - FNext < std::ptrdiff_t{ByteSupply::WordSize}) [[unlikely]] {
            const ByteView bytes = FSupply->Renew(FNext);
            FNext = bytes.data();
            FEnd = FNext + bytes.size();
        }
        FBits |= BigEndian(LoadWord<std::uint64_t>(FNext)) >> FCount;
        FNext += (63 - FCount) / 8;
        FCount |= 56;
    }

    [[nodiscard]] int Peek(int count) const { return static_cast<int>(FBits >> 1 >> (63 - count)); }

    int Take(int count) {
        const int value = Peek(count);
        FBits <<= count;
        FCount -= count;
        return value;
    }

    int Read(int count) {
        Refill();
        return Take(count);
    }

    /// Whether bits were taken that the stream does not have.
    [[nodiscard]] bool Overran() const {
        return FSupply->Padding() * 8 > (FEnd - FNext) * 8 + FCount;
    }

private:
    ByteSupply* FSupply;
    const Byte* FNext = nullptr;
    const Byte* FEnd = nullptr;
    std::uint64_t FBits = 0;
    unsigned FCount = 0;
};

}  // namespace marvix::lh5
