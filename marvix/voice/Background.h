#pragma once

#include <marvix/voice/WaveSource.h>

namespace marvix::voice {

/// The sound behind one playback: some files, then the images of a list that may change meanwhile.
class TBackground {
public:
    explicit TBackground(const TWaveItems& memoryList) : FBackMemoryList(memoryList) {}

    /// Checks that every item has `format`. No block will be larger than `blockSize`.
    [[nodiscard]] int Prepare(const WideString& fileNames, bool isUnicode,
                              const SampleFormat& format, std::size_t blockSize);

    /// Mixes its next stretch into `block`. Where it ends, the rest of the block stays as it is.
    [[nodiscard]] int MixInto(std::span<Byte> block, int percent, bool autoRepeat);

private:
    [[nodiscard]] const TWaveItem* NextItem(bool autoRepeat);

    TWaveItems FBackFileList;
    const TWaveItems& FBackMemoryList;
    std::size_t FBackIndex = 0;
    SampleFormat FFormat;
    TWaveSource FSource;
    Bytes FBuffer;
};

}  // namespace marvix::voice
