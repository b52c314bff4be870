/*
 * Opens ALSA devices, settles their format and turns ALSA's results into MMRESULT codes. A device
 * is opened first; Negotiate then only asks for the nearest format, while Configure commits to an
 * exact one. Both rely on Narrow, so they judge a format by the same rules.
 */
#include <marvix/drivers/alsa/Pcm.h>

namespace marvix::alsa {
namespace {

// Indexed by bytes per sample less one: 24 bits give 24 / 8 - 1 = 2, the packed three-byte format.
constexpr snd_pcm_format_t EncodingOfWidth[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE,
                                                SND_PCM_FORMAT_S24_3LE, SND_PCM_FORMAT_S32_LE};

using Parameters = CHandle<snd_pcm_hw_params_t, snd_pcm_hw_params_free>;

/// All that the device can do with the format nearest to `format`; null when there is none.
Parameters Narrow(snd_pcm_t* pcm, SampleFormat& format) {
    snd_pcm_hw_params_t* all = nullptr;
    if (snd_pcm_hw_params_malloc(&all) < 0) return nullptr;
    Parameters parameters(all);
    if (snd_pcm_hw_params_any(pcm, all) < 0 ||
        snd_pcm_hw_params_set_access(pcm, all, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
        return nullptr;
    }
    // The wanted width comes first, then the others in order of preference: 24 bits on a device
    // with just 16 and 32 become 16. The width must be 8, 16, 24 or 32 to stay within the table.
    for (const int bits : {format.bits, 16, 32, 24, 8}) {
        if (snd_pcm_hw_params_set_format(pcm, all, EncodingOfWidth[bits / 8 - 1]) < 0) continue;
        auto channels = static_cast<unsigned>(format.channels);
        auto rate = static_cast<unsigned>(format.rate);
        if (snd_pcm_hw_params_set_channels_near(pcm, all, &channels) < 0 ||
            snd_pcm_hw_params_set_rate_near(pcm, all, &rate, nullptr) < 0) {
            break;
        }
        // Written only on success, so a failure leaves the caller's format as it was.
        format = {static_cast<int>(rate), static_cast<int>(channels), bits};
        return parameters;
    }
    return nullptr;
}

}  // namespace

Quiet::Quiet()
    : FPrevious(snd_lib_error_set_local(
          [](const char*, int, const char*, int, const char*, va_list) {})) {}

Quiet::~Quiet() {
    snd_lib_error_set_local(FPrevious);
}

MMRESULT ResultOf(long result) {
    // ALSA returns counts as positive numbers and errors as negated errno values.
    if (result >= 0) return MMSYSERR_NOERROR;
    switch (-result) {
        case EBUSY:
        case EAGAIN: return MMSYSERR_ALLOCATED;
        case ENOMEM: return MMSYSERR_NOMEM;
        case EACCES:
        case EPERM: return MMSYSERR_NOTENABLED;
        default: return MMSYSERR_NODRIVER;
    }
}

MMRESULT OpenPcm(const std::string& name, WaveDirection direction, Pcm& pcm) {
    const auto stream =
        direction == WaveDirection::Output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
    snd_pcm_t* opened = nullptr;
    // Non-blocking mode also covers the opening: a busy device fails at once instead of being
    // waited for.
    const int result = snd_pcm_open(&opened, name.c_str(), stream, SND_PCM_NONBLOCK);
    pcm.reset(result < 0 ? nullptr : opened);
    return ResultOf(result);
}

MMRESULT Negotiate(snd_pcm_t* pcm, SampleFormat& format) {
    return Narrow(pcm, format) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

MMRESULT Configure(snd_pcm_t* pcm, const SampleFormat& format, Duration buffer) {
    SampleFormat nearest = format;
    const Parameters parameters = Narrow(pcm, nearest);
    // A near match is refused: if 44100 Hz is asked for and 48000 is the nearest, sound would run
    // at the wrong speed.
    if (!parameters || nearest != format) return WAVERR_BADFORMAT;

    // These are wishes: a device that can meet neither keeps sizes of its own.
    auto periodTime = static_cast<unsigned>(Period.count());
    auto bufferTime = static_cast<unsigned>(buffer.count());
    snd_pcm_hw_params_set_period_time_near(pcm, parameters.get(), &periodTime, nullptr);
    snd_pcm_hw_params_set_buffer_time_near(pcm, parameters.get(), &bufferTime, nullptr);
    // Success also leaves the device prepared, the state in which Input starts it.
    return ResultOf(snd_pcm_hw_params(pcm, parameters.get()));
}

}  // namespace marvix::alsa
