#pragma once

#include <marvix/platform/wave/WaveDevices.h>

namespace marvix::alsa {

/// ALSA's PCM devices, "default" first. A machine without sound has none, and nothing is printed.
[[nodiscard]] WaveDeviceList SoundCards(WaveDirection direction);

}  // namespace marvix::alsa
