#pragma once

#include <marvix/platform/speech/Audio.h>
#include <marvix/platform/speech/Engines.h>
#include <marvix/platform/speech/Events.h>
#include <marvix/platform/speech/SoundDetector.h>
#include <marvix/platform/wave/Converter.h>
#include <marvix/platform/wave/Wave.h>

namespace marvix {

/// A recogniser's open input device. It takes each utterance to a decoder, and reports on it.
class Capture final : private SoundDetector::Listener {
public:
    /// `decoder` outlives the capture. `report` only queues.
    Capture(const SampleFormat& format, SpeechDecoder& decoder,
            std::function<void(SPEVENT)> report);

    [[nodiscard]] MMRESULT Start(int deviceId);

private:
    void Receive(TMessage& message);
    void Hear(ByteView recorded);

    void SoundStarted() override { FReport({SPEI_SOUND_START}); }
    void SoundContinued(MonoView samples) override { FDecoder.Hear(samples); }
    void SoundEnded(bool mayBeSpeech) override;
    void Interfered(int interference) override { FReport({SPEI_INTERFERENCE, interference}); }
    void LevelMeasured(int level) override { FReport({SPEI_SR_AUDIO_LEVEL, level}); }

    SampleFormat FFormat;
    SpeechDecoder& FDecoder;
    std::function<void(SPEVENT)> FReport;
    Converter FToMono;
    SoundDetector FDetector;
    Bytes FMemory;
    std::vector<WAVEHDR> FBuffers;
    UniqueWindow FWindow;
    HWAVEIN FDevice;  // last, so that it lets go of the buffers before they are freed
};

}  // namespace marvix
