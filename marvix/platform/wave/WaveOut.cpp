/*
 * Plays blocks that the program lends. Write queues a block and converts ahead into FSamples, from
 * which the stream pulls the device's format through Take. A block goes back once it is converted
 * and another follows it, but the last one is held until its sound has been heard. That end is
 * found by CheckForTheEnd, which runs from an alarm and also flushes the converter. The counters
 * of bytes read and taken let Position tell what has been heard.
 */
#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/wave/OpenDevice.h>

#include <algorithm>

namespace marvix {

class WaveOutput final : public OpenDevice {
public:
    explicit WaveOutput(HWND window) : OpenDevice(WaveDirection::Output, window) {}

    MMRESULT Write(WAVEHDR& header) {
        if (const MMRESULT error = Borrow(header)) return error;
        // Prepares the lead at once, so the first Take finds sound ready.
        ReadAhead(0);
        WatchForTheEnd();
        if (!FPaused) FStream->Start();
        return MMSYSERR_NOERROR;
    }

    MMRESULT SetPaused(bool paused) {
        if (FError || FPaused == paused) return FError;
        FPaused = paused;
        FStream->SetPaused(paused);
        if (!paused && !FHeaders.empty()) FStream->Start();
        // The check gives up while paused and sets no new alarm, so resuming has to arm it again.
        WatchForTheEnd();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Reset() {
        // A failed discard leaves before anything changes: the blocks stay queued and the counters
        // stand.
        if (!FError && !FStream->Discard()) return MMSYSERR_ERROR;
        ReturnAll();
        FReadOfFirst = 0;
        FRead = FPositionAtRest = FTaken = 0;
        // A reset also ends a pause. The result is FError if one is set.
        return SetPaused(false);
    }

    std::int64_t Position() {
        // Example: 19200 bytes taken and 9600 unheard leave 9600 heard. With 4-byte frames at
        // 48000 Hz that is 2400 frames, or 400 at the program's 8000 Hz, which are 800 bytes of
        // 2-byte frames.
        const std::int64_t heard = std::max<std::int64_t>(FTaken - Unheard(), 0);
        const std::int64_t frames =
            heard / FDeviceFormat.FrameSize() * FFormat.rate / FDeviceFormat.rate;
        // The limit keeps the position from passing what was read from the blocks, whatever the
        // conversion adds.
        return std::min<std::int64_t>(FPositionAtRest + frames * FFormat.FrameSize(), FRead);
    }

    std::size_t Take(std::span<Byte> samples) override {
        if (FPaused || FHeaders.empty()) return 0;
        ReadAhead(samples.size());
        const std::size_t count = MoveSamples(samples);
        // Applied when the bytes leave, not when they are converted, so a new volume also reaches
        // the sound that is waiting in FSamples.
        ApplyVolume(samples.first(count), FDeviceFormat, FDevice->Volume);
        FTaken += count;
        WatchForTheEnd();
        return count;
    }

private:
    static constexpr Duration Lead = 200ms;
    static constexpr Duration LastMoment = 100ms;
    static constexpr std::size_t FramesPerRead = 256;

    [[nodiscard]] bool HasReadAll() const {
        // False for an empty queue, so it also tells that a last block is still being held.
        return FHeaders.size() == 1 && FReadOfFirst == FHeaders.front()->data.size();
    }

    std::size_t Unheard() { return FError ? 0 : FStream->Unheard(); }

    /// Converts until the lead is ready beyond the `wanted` bytes, and returns the blocks that
    /// this uses up, except the last.
    void ReadAhead(std::size_t wanted) {
        wanted += FDeviceFormat.BytesIn(Lead);
        // The queue must not be empty on entry. The loop ends at a finished last block and so
        // never empties it.
        while (!HasReadAll()) {
            const ByteView rest = FHeaders.front()->data.subspan(FReadOfFirst);
            // Tested before the lead, so a finished block goes back even when enough sound is
            // ready.
            if (rest.empty()) {
                ReturnFirst();
                FReadOfFirst = 0;
                continue;
            }
            if (FSamples.size() > wanted) break;
            // Small pieces let the lead be checked in between. With 2-byte frames, 1200 bytes go
            // in as 512, 512 and 176, and the loop may stop after any of them.
            const std::size_t count = std::min(rest.size(), FramesPerRead * FFormat.FrameSize());
            FConverter.Convert(rest.first(count), FSamples);
            FReadOfFirst += count;
            FRead += count;
        }
    }

    // From an alarm, since a driver that is in the middle of taking cannot say what is unheard.
    void WatchForTheEnd() {
        if (HasReadAll()) FEndCheck.After(0ms);
    }

    void CheckForTheEnd() {
        const std::size_t unheard = Unheard();
        // No alarm is set here; resuming, Write and Take do that when there is an end to watch
        // for.
        if (FPaused || !HasReadAll()) return;

        // Flushing the resampler leaves a seam, so another block gets as long as possible to come.
        if (FConverter.HoldsSamples() &&
            FSamples.size() + unheard <= FDeviceFormat.BytesIn(LastMoment)) {
            // The flushed rest lands in FSamples, so the stream is started for Take to fetch it,
            // and the alarm looks again afterwards.
            FConverter.Flush(FSamples);
            FEndCheck.After(0ms);
            FStream->Start();
        } else if (unheard > 0) {
            FEndCheck.After(10ms);
        } else if (FSamples.empty()) {
            // The converter is empty too, or the first branch would have been taken. If FSamples
            // still holds sound, no branch applies and the next Take arms the alarm.
            ReturnFirst();
            FReadOfFirst = 0;
            // Taking the exact count drops the rounding of the rate conversion, so it does not add
            // up from one stretch of sound to the next.
            FPositionAtRest = FRead;
            FTaken = 0;
        }
    }

    bool FPaused = false;
    std::size_t FReadOfFirst = 0;
    std::int64_t FRead = 0;            ///< the program's bytes that went into the converter
    std::int64_t FPositionAtRest = 0;  ///< FRead when the device last fell silent
    std::int64_t FTaken = 0;           ///< the device's bytes since then
    // Declared last and therefore destroyed first, before the counters that its callback reads.
    Alarm FEndCheck{[this] { CheckForTheEnd(); }};
};

void CloseWaveDevice::operator()(WaveOutput* output) const {
    output->Close();
    delete output;
}

bool waveIsSender(const HWAVEOUT& handle, const TMessage& message) {
    return handle && handle->Sent(message);
}

MMRESULT waveOutOpen(HWAVEOUT* handle, int deviceId, const WAVEFORMATEX& format, HWND window,
                     DWORD flags) {
    return OpenHandle(handle, deviceId, format, window, flags);
}

MMRESULT waveOutWrite(const HWAVEOUT& handle, WAVEHDR& header) {
    return handle ? handle->Write(header) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutPause(const HWAVEOUT& handle) {
    return handle ? handle->SetPaused(true) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutRestart(const HWAVEOUT& handle) {
    return handle ? handle->SetPaused(false) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutReset(const HWAVEOUT& handle) {
    return handle ? handle->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutGetPosition(const HWAVEOUT& handle, std::int64_t& bytes) {
    if (!handle) return MMSYSERR_INVALHANDLE;
    bytes = handle->Position();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(int deviceId, DWORD volume) {
    // The volume is kept with the device, not with a handle, so it can be set while no output is
    // open.
    const auto device = waveGetDevice(WaveDirection::Output, deviceId);
    if (!device) return MMSYSERR_BADDEVICEID;
    device->Volume = volume;
    return MMSYSERR_NOERROR;
}

}  // namespace marvix
