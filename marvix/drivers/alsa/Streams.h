#pragma once

#include <marvix/drivers/alsa/Pcm.h>

namespace marvix::alsa {

/// Serves a configured device, and recovers when it has run dry, run over or been suspended.
[[nodiscard]] std::unique_ptr<WaveStream> MakeStream(WaveDirection direction, Pcm pcm,
                                                     const SampleFormat& format, WavePort& port);

}  // namespace marvix::alsa
