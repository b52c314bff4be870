#pragma once

// Changing the samples of a WAVE file. A change that fails leaves the file as it was.

#include <marvix/foundation/WaveFile.h>

namespace marvix {

/// A run of bytes among the samples.
struct Block {
    int first = 0;
    int size = 0;

    [[nodiscard]] int End() const { return first + size; }
};

struct OpenWave {
    HMMIO FMMIOHandle;
    TWaveHeader header;

    [[nodiscard]] int Size() const { return static_cast<int>(header.Data.cksize); }
    [[nodiscard]] std::int64_t OffsetOf(int bytePos) const {
        return header.Data.dataOffset + bytePos;
    }

    /// A frame is one sample for each channel.
    [[nodiscard]] int FrameSize() const;
    [[nodiscard]] int FrameOf(int bytePos) const { return bytePos - bytePos % FrameSize(); }

    /// The frames from one position to another, both included. Negative positions count as 0.
    [[nodiscard]] Block FramesBetween(int from, int to) const;
};

/// Samples to insert or to mix in: whole frames of a stream.
struct WaveSource {
    TStream* stream = nullptr;
    std::int64_t offset = 0;
    int size = 0;
};

/// Finds the samples of `stream`, which must be all there and have the format of `wave`.
/// `withoutData` is the error for a stream that ends before they begin.
[[nodiscard]] int OpenSource(TStream& stream, const OpenWave& wave, int withoutData,
                             WaveSource& source);

/// Puts `inserted` in the place of `removed`; either may be empty. The file ends after its samples.
[[nodiscard]] int SpliceWave(OpenWave& wave, Block removed, const WaveSource& inserted,
                             std::span<Byte> buffer);

[[nodiscard]] int MixWave(OpenWave& wave, Block block, const WaveSource& source, int percent,
                          bool loop, std::span<Byte> buffer);

}  // namespace marvix
