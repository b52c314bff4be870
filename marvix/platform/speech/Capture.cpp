#include <marvix/platform/speech/Capture.h>

namespace marvix {
namespace {

// Short, so that results are prompt; many, so that nothing is lost while a handler is busy.
constexpr Duration BufferLength = 50ms;
constexpr std::size_t BufferCount = 100;

}  // namespace

Capture::Capture(const SampleFormat& format, SpeechDecoder& decoder,
                 std::function<void(SPEVENT)> report)
    : FFormat(format),
      FDecoder(decoder),
      FReport(std::move(report)),
      FDetector(format.rate, *this),
      FMemory(BufferCount * format.BytesIn(BufferLength)),
      FBuffers(BufferCount),
      FWindow([this](TMessage& message) { Receive(message); }) {}

MMRESULT Capture::Start(int deviceId) {
    if (!FToMono.Open(FFormat, {FFormat.rate, 1, 16})) return WAVERR_BADFORMAT;
    if (const MMRESULT error = waveInOpen(&FDevice, deviceId, FormatRecord(FFormat), FWindow, 0)) {
        return error;
    }
    const std::size_t size = FMemory.size() / BufferCount;
    for (std::size_t i = 0; i < BufferCount; ++i) {
        FBuffers[i].data = std::span(FMemory).subspan(i * size, size);
        if (const MMRESULT error = waveInAddBuffer(FDevice, FBuffers[i])) return error;
    }
    return waveInStart(FDevice);
}

void Capture::Receive(TMessage& message) {
    if (!waveIsSender(FDevice, message)) return;
    if (message.Msg == MM_WIM_DATA) {
        WAVEHDR& buffer = waveReturnedHeader(message);
        Hear(buffer.data.first(buffer.bytesRecorded));
        static_cast<void>(waveInAddBuffer(FDevice, buffer));  // a failure comes as MM_WIM_CLOSE
    } else if (message.Msg == MM_WIM_CLOSE) {
        FDevice.reset();
        FDetector.Flush();  // the caller may have hung up right after the last word
        Interfered(SPINTERFERENCE_NOSIGNAL);
    }
}

void Capture::Hear(ByteView recorded) {
    Bytes mono;
    FToMono.Convert(recorded, mono);
    MonoSamples samples(mono.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = LoadLittleEndian<std::int16_t>(mono, 2 * i);
    }
    FDetector.Hear(samples);
}

void Capture::SoundEnded(bool mayBeSpeech) {
    const std::vector<AnsiString> phrases = FDecoder.Finish();
    FReport({SPEI_SOUND_END});
    if (!mayBeSpeech) return;
    for (const AnsiString& phrase : phrases) FReport({.id = SPEI_RECOGNITION, .text = phrase});
}

}  // namespace marvix
