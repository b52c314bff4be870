#pragma once

// The exchange carries sound as 8 kHz 16-bit samples, in frames of 20 ms.

#include <marvix/platform/loop/Clock.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace marvix::exchange {

inline constexpr int SampleRate = 8000;
inline constexpr int FrameSamples = 160;
inline constexpr Duration FrameTime = 20ms;

using Sample = std::int16_t;
using Frame = std::array<Sample, FrameSamples>;

[[nodiscard]] inline Sample Clip(int value) {
    return static_cast<Sample>(std::clamp(value, -32768, 32767));
}

inline void MixInto(Frame& sum, const Frame& more) {
    for (int i = 0; i < FrameSamples; ++i) sum[i] = Clip(sum[i] + more[i]);
}

}  // namespace marvix::exchange
