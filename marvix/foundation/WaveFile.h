#pragma once

// The rules for WAVE files and their samples that the voice component and the wave editor share.

#include <marvix/platform/wave/Riff.h>

namespace marvix {

/// The package error code for a failure of mmioOpen; errors::Failed for one that has none.
[[nodiscard]] int MMIOToQXResult(int errorCode, const WideString& fileName);

/// mmioOpen with a package error code. An empty name is errors::InvalidArgument.
[[nodiscard]] int gfOpenWaveFile(const WideString& fileName, DWORD flags, bool isUnicode,
                                 HMMIO& file);

struct TWaveHeader {
    MMCKINFO Riff{FOURCC_RIFF, mmioStringToFOURCC("WAVE")};
    WAVEFORMATEX Format;
    MMCKINFO Data{mmioStringToFOURCC("data")};
};

/// The fields that every "fmt " chunk begins with.
inline constexpr std::size_t WaveFormatSize = 16;
[[nodiscard]] WAVEFORMATEX gfParseWaveFormat(ByteView atLeastWaveFormatSize);

/// Finds "WAVE", then a PCM "fmt " in it, then "data" after that, and leaves the file at the first
/// sample. The fields of the format are not judged, and "data" may be empty or cut short.
///
/// Fails with errors::BadWaveFile, with errors::FileReadWrite for a file that ends within the
/// format, and with `withoutData` when all is well except that there is no "data".
[[nodiscard]] int gfReadWaveHeader(TStream& file, TWaveHeader& header, int withoutData);

/// Writes all that comes before the samples: "RIFF", a "fmt " of 18 bytes, with `withFact` the
/// number of frames, and the head of "data". The sizes are those of `dataSize` bytes of samples
/// without a pad byte. Both chunks are left dirty, so ascending from them sets the true sizes.
[[nodiscard]] bool gfWriteWaveHeader(TStream& file, TWaveHeader& header, DWORD dataSize,
                                     bool withFact);

/// Blends `other` into the front of `samples`, with `percent` (0 to 100) as the share of `other`.
/// Sizes other than 16, 24 and 32 bits are taken byte by byte.
void gfMixSamples(std::span<Byte> samples, ByteView other, int percent, int bitsPerSample);

/// The time at a byte position: "mm:ss" for `timeFormat` 0, with ":t" for tenths with 1, and with
/// ":hh" for hundredths with any other. A negative position or a format without a rate is time 0.
[[nodiscard]] AnsiString gfByteToTime(const SampleFormat& format, int bytePosition, int timeFormat);

}  // namespace marvix
