#include <marvix/platform/speech/Playback.h>
#include <marvix/platform/wave/Converter.h>

namespace marvix {

Playback::Playback()
    : FWindow([this](TMessage& message) {
          if (message.Msg != MM_WOM_DONE) return;
          FBroken = IsBroken();
          FBlocks.pop_front();
      }) {}

HRESULT Playback::Open(const SpMMAudio& audio) {
    const std::optional<SampleFormat> format = audio.Format.Pcm();
    if (!format) return SPERR_UNSUPPORTED_FORMAT;
    FAudio = audio;
    FFormat = *format;
    return ResultOfOpening(
        waveOutOpen(&FDevice, audio.DeviceId, FormatRecord(FFormat), FWindow, 0));
}

void Playback::Write(MonoView samples, int sampleRate, int volume, Duration pause) {
    const SampleFormat mono{sampleRate, 1, 16};
    Bytes sound(samples.size_bytes() + mono.BytesIn(pause));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        StoreSample(&sound[2 * i], 2, samples[i] * volume / 100);
    }

    Converter converter;
    if (!converter.Open(mono, FFormat)) {
        FBroken = true;
        return;
    }
    Bytes converted;
    converter.Convert(sound, converted);
    converter.Flush(converted);
    if (converted.empty()) return;

    FWritten += std::ssize(converted);
    Block& block = FBlocks.emplace_back(Block{std::move(converted)});
    block.header.data = block.samples;
    if (waveOutWrite(FDevice, block.header) != MMSYSERR_NOERROR) FBroken = true;
}

void Playback::SetPaused(bool paused) {
    if (paused ? waveOutPause(FDevice) : waveOutRestart(FDevice)) FBroken = true;
}

Duration Playback::Heard() const {
    std::int64_t bytes = 0;
    return waveOutGetPosition(FDevice, bytes) == MMSYSERR_NOERROR ? LengthOf(bytes) : Written();
}

// The block says so before its message does, and nobody may be pumping.
bool Playback::IsBroken() const {
    return FBroken || (!FBlocks.empty() && FBlocks.back().header.error != MMSYSERR_NOERROR);
}

Duration Playback::LengthOf(std::int64_t bytes) const {
    return Duration(1s) * bytes / static_cast<std::int64_t>(FFormat.BytesIn(1s));
}

}  // namespace marvix
