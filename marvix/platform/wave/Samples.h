#pragma once

// PCM samples as WAVE files hold them: little-endian, with the channels of a frame side by side.
// Samples of 8 bits are unsigned; those of 16, 24 and 32 bits are signed.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/System.h>
#include <marvix/platform/loop/Clock.h>

namespace marvix {

struct SampleFormat {
    int rate = 8000;
    int channels = 1;
    int bits = 16;

    [[nodiscard]] constexpr std::size_t FrameSize() const {
        return static_cast<std::size_t>(channels) * bits / 8;
    }

    /// The bytes of the whole frames that fit into `length`.
    [[nodiscard]] constexpr std::size_t BytesIn(Duration length) const {
        return static_cast<std::size_t>(length * rate / 1s) * FrameSize();
    }

    bool operator==(const SampleFormat&) const = default;
};

inline constexpr SampleFormat TelephoneFormat{8000, 1, 16};

inline constexpr WORD WAVE_FORMAT_PCM = 1;

/// A format as a file declares it, which need not make sense.
struct WAVEFORMATEX {
    WORD wFormatTag = WAVE_FORMAT_PCM;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
};

[[nodiscard]] constexpr WAVEFORMATEX FormatRecord(const SampleFormat& format) {
    return {WAVE_FORMAT_PCM,
            static_cast<WORD>(format.channels),
            static_cast<DWORD>(format.rate),
            static_cast<DWORD>(format.rate * format.FrameSize()),
            static_cast<WORD>(format.FrameSize()),
            static_cast<WORD>(format.bits)};
}

[[nodiscard]] constexpr SampleFormat SampleFormatOf(const WAVEFORMATEX& record) {
    return {static_cast<int>(record.nSamplesPerSec), record.nChannels, record.wBitsPerSample};
}

inline constexpr DWORD FullVolume = 0xFFFFFFFF;

/// The sample of `width` bytes at `at`, with silence as 0.
[[nodiscard]] constexpr std::int32_t LoadSample(const Byte* at, int width) {
    if (width == 1) return at[0] - 128;
    std::uint32_t bits = 0;
    for (int i = 0; i < width; ++i) bits = bits >> 8 | std::uint32_t{at[i]} << 24;
    return static_cast<std::int32_t>(bits) >> (32 - 8 * width);
}

constexpr void StoreSample(Byte* at, int width, std::int64_t sample) {
    if (width == 1) sample += 128;
    for (int i = 0; i < width; ++i) at[i] = static_cast<Byte>(sample >> 8 * i);
}

}  // namespace marvix
