/*
 * Moves sound between ALSA devices and a WavePort, driven by a timer. Start sets the alarm, which
 * runs Serve; Serve calls Transfer and decides by its result whether to come again after a period,
 * report a failure or rest until the next Start. Output takes sound from the port and writes it,
 * Input reads sound and gives it to the port.
 */
#include <marvix/drivers/alsa/Streams.h>
#include <marvix/platform/loop/Devices.h>

#include <algorithm>

namespace marvix::alsa {
namespace {

// Devices are served by the clock and not by their descriptors, which for some plug-ins are always
// ready and would keep the loop from sleeping.
class Stream : public WaveStream {
public:
    // Takes over the device, but only refers to the port, which must outlive the stream.
    Stream(Pcm pcm, const SampleFormat& format, WavePort& port)
        : FPcm(std::move(pcm)), FFormat(format), FPort(port) {}

    ~Stream() override {
        const Quiet quiet;
        // Closed here and not with the members, since by then the library would no longer be
        // quiet.
        FPcm.reset();
    }

    void Start() override {
        // An alarm that is already set is left alone, so repeated calls do no harm.
        if (!FAlarm.IsSet()) FAlarm.After(0ms);
    }

protected:
    /// Moves sound. The result is negative for an error, and 0 when there is no need to come again.
    virtual long Transfer() = 0;

    Pcm FPcm;
    const SampleFormat FFormat;
    WavePort& FPort;
    // In Output, the sound taken from the port but not yet written; in Input, just the reading
    // buffer.
    Bytes FSamples;

private:
    void Serve() {
        const Quiet quiet;
        long result = Transfer();
        // A second mishap in a row is no mishap; snd_pcm_recover would block on a suspended device.
        if ((result == -EPIPE || result == -ESTRPIPE) && snd_pcm_prepare(FPcm.get()) == 0) {
            // After an underrun, an overrun or a suspension the device is prepared and tried once
            // more. If preparing fails, the first error stands and is reported.
            result = Transfer();
        }
        if (result > 0 || result == -EAGAIN || result == -EINTR) {
            FAlarm.After(Period);
        } else if (result < 0) {
            FPort.Fail(ResultOf(result));
        }
    }

    Alarm FAlarm{[this] { Serve(); }};
};

class Output final : public Stream {
public:
    using Stream::Stream;

    // Counts bytes waiting here and in the device, without the silence added at the end. With
    // frames of 4 bytes, 400 bytes here, a delay of 1000 frames and 200 frames of silence, that is
    // 400 + 800 * 4 = 3600.
    std::size_t Unheard() override {
        const Quiet quiet;
        const auto frames = static_cast<std::size_t>(std::max(Delay() - FTrailingSilence, 0L));
        return FSamples.size() + frames * FFormat.FrameSize();
    }

    void SetPaused(bool paused) override {
        const Quiet quiet;
        if (snd_pcm_state(FPcm.get()) == (paused ? SND_PCM_STATE_RUNNING : SND_PCM_STATE_PAUSED)) {
            snd_pcm_pause(FPcm.get(), paused);
        }
        // Transfer returns 0 while paused, which lets the alarm lapse, so resuming has to set it
        // again.
        if (!paused) Start();
    }

    bool Discard() override {
        const Quiet quiet;
        FSamples.clear();
        snd_pcm_drop(FPcm.get());
        // Dropping stops the device, which must be prepared before it accepts sound again.
        snd_pcm_prepare(FPcm.get());
        return true;
    }

private:
    [[nodiscard]] long Delay() const {
        const snd_pcm_state_t state = snd_pcm_state(FPcm.get());
        snd_pcm_sframes_t frames = 0;
        const bool holdsSound = state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PAUSED;
        return holdsSound && snd_pcm_delay(FPcm.get(), &frames) == 0 ? frames : 0;
    }

    long Transfer() override {
        if (snd_pcm_state(FPcm.get()) == SND_PCM_STATE_PAUSED) return 0;
        const snd_pcm_sframes_t room = snd_pcm_avail(FPcm.get());
        // A full device must not yield 0, which would end the service; -EAGAIN brings Serve back
        // after a period.
        if (room <= 0) return room == 0 ? -EAGAIN : room;

        const std::size_t frameSize = FFormat.FrameSize();
        // What a short write left over goes out before more is taken.
        if (FSamples.empty()) {
            FSamples.resize(std::min(room * frameSize, FFormat.BytesIn(OutputBuffer)));
            FSamples.resize(FPort.Take(FSamples));
        }
        // Once the port has nothing left, silence follows until the last sound is heard; then 0
        // lets the stream rest.
        if (FSamples.empty()) return Unheard() > 0 ? PushTheEndOut(room) : 0;

        const long written =
            snd_pcm_writei(FPcm.get(), FSamples.data(), FSamples.size() / frameSize);
        if (written <= 0) return written == 0 ? -EAGAIN : written;
        FSamples.erase(FSamples.begin(), FSamples.begin() + written * static_cast<long>(frameSize));
        // Silence that now has sound behind it is no longer trailing, and counts as unheard again.
        FTrailingSilence = 0;
        return written;
    }

    // Devices work in periods, and sound servers hold back more: without silence behind it, the end
    // of a sound may never be played.
    long PushTheEndOut(long room) {
        const auto period = static_cast<long>(FFormat.BytesIn(Period) / FFormat.FrameSize());
        snd_pcm_uframes_t bufferSize = 0;
        snd_pcm_uframes_t periodSize = 0;
        snd_pcm_get_params(FPcm.get(), &bufferSize, &periodSize);
        const long reserve = 3 * std::max(period, static_cast<long>(periodSize));
        // Tops the queue up to three periods. With periods of 960 frames the reserve is 2880; a
        // buffer of 9600 with room for 7600 holds 2000, so 880 are added.
        const long frames = std::min(room, reserve - (static_cast<long>(bufferSize) - room));
        if (frames <= 0) return -EAGAIN;

        // Samples of 8 bits are unsigned, with their midpoint at 128.
        const Bytes silence(frames * FFormat.FrameSize(), FFormat.bits == 8 ? 128 : 0);
        const long written = snd_pcm_writei(FPcm.get(), silence.data(), frames);
        FTrailingSilence += std::max(written, 0L);
        return written == 0 ? -EAGAIN : written;
    }

    long FTrailingSilence = 0;  ///< the frames that were written after the last sound
};

class Input final : public Stream {
public:
    using Stream::Stream;

private:
    long Transfer() override {
        // True at the first call, and again after Serve has prepared the device anew following an
        // overrun.
        if (snd_pcm_state(FPcm.get()) == SND_PCM_STATE_PREPARED) {
            if (const int error = snd_pcm_start(FPcm.get())) return error;
        }
        FSamples.resize(FFormat.BytesIn(InputBuffer));
        const std::size_t frameSize = FFormat.FrameSize();
        const long frames = snd_pcm_readi(FPcm.get(), FSamples.data(), FSamples.size() / frameSize);
        // Only the part just read is passed on; the rest of the buffer holds no new sound.
        if (frames > 0) FPort.Give(ByteView(FSamples).first(frames * frameSize));
        // Never 0, so recording goes on, even through a moment without data, until an error occurs
        // or the stream is destroyed.
        return frames == 0 ? -EAGAIN : frames;
    }
};

}  // namespace

std::unique_ptr<WaveStream> MakeStream(WaveDirection direction, Pcm pcm, const SampleFormat& format,
                                       WavePort& port) {
    if (direction == WaveDirection::Input)
        return std::make_unique<Input>(std::move(pcm), format, port);
    return std::make_unique<Output>(std::move(pcm), format, port);
}

}  // namespace marvix::alsa
