#pragma once

#include <marvix/platform/speech/Results.h>
#include <marvix/platform/wave/WaveDevices.h>

#include <optional>

namespace marvix {

/// Stream formats go by number: PCM from 4 to 39, and compressed ones up to 68.
inline constexpr int SAFT8kHz8BitMono = 4;
inline constexpr int SAFT8kHz8BitStereo = 5;
inline constexpr int SAFT8kHz16BitMono = 6;
inline constexpr int SAFT11kHz8BitMono = 8;
inline constexpr int SAFT11kHz16BitMono = 10;
inline constexpr int SAFT22kHz16BitStereo = 23;
inline constexpr int SAFTGSM610_44kHzMono = 68;

struct SpAudioFormat {
    int Type = SAFT8kHz16BitMono;

    /// All zeros for a number that is no format.
    [[nodiscard]] WAVEFORMATEX GetWaveFormatEx() const;

    /// None unless it is PCM, which is all that the engines speak and hear.
    [[nodiscard]] std::optional<SampleFormat> Pcm() const;

    bool operator==(const SpAudioFormat&) const = default;
};

/// A wave device and the format to open it with. It is open only while it is spoken or listened to.
struct SpMMAudio {
    int DeviceId = 0;
    SpAudioFormat Format;

    bool operator==(const SpMMAudio&) const = default;
};

[[nodiscard]] HRESULT ResultOfOpening(MMRESULT result);

}  // namespace marvix
