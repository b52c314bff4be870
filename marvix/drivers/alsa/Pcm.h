#pragma once

#include <marvix/platform/base/Scope.h>
#include <marvix/platform/wave/WaveDevices.h>

#include <string>

extern "C" {  // the header forgets this for snd_lib_error_set_local
#include <alsa/asoundlib.h>
}

namespace marvix::alsa {

using Pcm = CHandle<snd_pcm_t, snd_pcm_close>;

/// How often a device is served, and how much sound it holds.
inline constexpr Duration Period = 20ms;
inline constexpr Duration OutputBuffer = 200ms;
inline constexpr Duration InputBuffer = 1s;

/// While one exists, the library keeps its complaints off standard error.
class Quiet {
public:
    Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
    ~Quiet();

private:
    snd_local_error_handler_t FPrevious;
};

/// For a result of the library; what is not negative is success.
[[nodiscard]] MMRESULT ResultOf(long result);

/// No call on the device will block.
[[nodiscard]] MMRESULT OpenPcm(const std::string& name, WaveDirection direction, Pcm& pcm);

/// Replaces `format` by the nearest that the device has.
[[nodiscard]] MMRESULT Negotiate(snd_pcm_t* pcm, SampleFormat& format);

[[nodiscard]] MMRESULT Configure(snd_pcm_t* pcm, const SampleFormat& format, Duration buffer);

}  // namespace marvix::alsa
