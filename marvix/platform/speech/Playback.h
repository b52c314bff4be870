#pragma once

#include <marvix/platform/speech/Audio.h>
#include <marvix/platform/speech/Engines.h>
#include <marvix/platform/wave/Wave.h>

#include <deque>

namespace marvix {

/// A voice's open output device. Its times count the sound that has been written to it.
class Playback {
public:
    Playback();

    [[nodiscard]] HRESULT Open(const SpMMAudio& audio);
    [[nodiscard]] const SpMMAudio& Audio() const { return FAudio; }

    /// Queues `samples`, scaled to `volume` percent, and a pause after them.
    void Write(MonoView samples, int sampleRate, int volume, Duration pause);
    void SetPaused(bool paused);

    [[nodiscard]] Duration Written() const { return LengthOf(FWritten); }
    [[nodiscard]] Duration Heard() const;
    [[nodiscard]] bool IsBroken() const;

private:
    struct Block {
        Bytes samples;
        WAVEHDR header;
    };

    [[nodiscard]] Duration LengthOf(std::int64_t bytes) const;

    SpMMAudio FAudio;
    SampleFormat FFormat;
    std::int64_t FWritten = 0;
    bool FBroken = false;
    std::deque<Block> FBlocks;
    UniqueWindow FWindow;
    HWAVEOUT FDevice;  // last, so that it lets go of the blocks before they are freed
};

}  // namespace marvix
