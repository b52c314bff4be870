/*
 * Makes and judges test sounds, packs them into WAVE files, and plays the part of sound cards
 * without hardware. Opening a Device creates a Stream, whose alarm moves one step of sound at a
 * time between the WavePort and the card's `played` or `microphone`. The streams write their state
 * straight into the public fields of SoundCard, where a test reads it. Devices and streams hold
 * plain references to their card, so it has to outlive them.
 */
#include <marvix/platform/loop/Devices.h>

#include <tests/support/Files.h>
#include <tests/support/SoundCard.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace marvix::test {
namespace {

constexpr double FullCircle = 2 * std::numbers::pi;

// The order here is the numbering of the devices. The function that Install registers reads this
// list when it is called.
std::vector<SoundCard*> cards;

}  // namespace

Bytes BytesOf(const Samples& samples) {
    Bytes bytes;
    for (const std::int16_t sample : samples) AppendLittleEndian<std::int16_t>(bytes, sample);
    return bytes;
}

Samples SamplesOf(ByteView bytes) {
    Samples samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = LoadLittleEndian<std::int16_t>(bytes, 2 * i);
    }
    return samples;
}

Bytes Tone(double hertz, Duration length, const SampleFormat& format, double amplitude) {
    Bytes bytes(format.BytesIn(length));
    const int width = format.bits / 8;
    // For 16 bits and amplitude 0.5 this is 0.5 * 32767 = 16383.5.
    const double peak = amplitude * (std::ldexp(1.0, format.bits - 1) - 1);
    for (std::size_t at = 0; at < bytes.size(); at += width) {
        // The division gives the channels of one frame the same angle: in 16-bit stereo, bytes 4
        // and 6 both belong to frame 1.
        const std::size_t frame = at / format.FrameSize();
        const double angle = FullCircle * hertz * static_cast<double>(frame) / format.rate;
        StoreSample(&bytes[at], width, std::llrint(peak * std::sin(angle)));
    }
    return bytes;
}

// Multiplies the samples by a vector that turns at `hertz`, so that only a tone near that
// frequency adds up. A sine of amplitude A over N samples gives a sum of about A*N/2 and a power
// of A*A*N/2, hence the factor 2 to reach 1. Two equally strong tones get about 0.5 each, and
// silence or no samples give 0.
double ToneShare(const Samples& samples, double hertz, int rate) {
    std::complex<double> sum;
    double power = 0;
    double angle = 0;
    for (const double sample : samples) {
        sum += sample * std::polar(1.0, angle += FullCircle * hertz / rate);
        power += sample * sample;
    }
    return power > 0 ? 2 * std::norm(sum) / (power * static_cast<double>(samples.size())) : 0;
}

Samples WithoutSilence(Samples samples) {
    while (!samples.empty() && samples.back() == 0) samples.pop_back();
    // Zeros between other samples stay. If all were zero, the loop above has already emptied the
    // vector.
    samples.erase(samples.begin(), std::ranges::find_if(samples, std::identity()));
    return samples;
}

Bytes Chunk(std::string_view id, ByteView content) {
    Bytes header(id.begin(), id.end());
    // The size leaves out the pad byte: 3 bytes of content are stored with size 3 and take 12
    // bytes in the file.
    AppendLittleEndian<DWORD>(header, content.size());
    return Joined({header, content, Bytes(content.size() % 2)});
}

Bytes FormatChunk(const SampleFormat& format) {
    const WAVEFORMATEX record = FormatRecord(format);
    Bytes fields;
    AppendLittleEndian<WORD>(fields, record.wFormatTag);
    AppendLittleEndian<WORD>(fields, record.nChannels);
    AppendLittleEndian<DWORD>(fields, record.nSamplesPerSec);
    AppendLittleEndian<DWORD>(fields, record.nAvgBytesPerSec);
    AppendLittleEndian<WORD>(fields, record.nBlockAlign);
    AppendLittleEndian<WORD>(fields, record.wBitsPerSample);
    return Chunk("fmt ", fields);
}

Bytes Riff(std::initializer_list<ByteView> chunks, std::string_view form) {
    return Chunk("RIFF", Joined({AsBytes(form), Joined(chunks)}));
}

Bytes WaveImage(ByteView samples, const SampleFormat& format) {
    return Riff({FormatChunk(format), Chunk("data", samples)});
}

// Walks the chunks from byte 12, behind "RIFF", the size and the form. In a file from WaveImage
// the format chunk takes 24 bytes, so "data" is found at 36 and the samples at 44. A data chunk
// that claims more than the file holds is not accepted, and the walk then runs off the end and
// throws.
Bytes WaveSamples(ByteView image) {
    for (std::size_t at = 12; at + 8 <= image.size();) {
        const std::size_t size = LoadLittleEndian<DWORD>(image, at + 4);
        if (AsText(image.subspan(at, 4)) == "data" && at + 8 + size <= image.size()) {
            const ByteView samples = image.subspan(at + 8, size);
            return {samples.begin(), samples.end()};
        }
        at += 8 + size + size % 2;
    }
    throw std::runtime_error("The WAVE file has no whole data chunk");
}

class SoundCard::Stream : public WaveStream {
public:
    Stream(SoundCard& card, bool isOutput, const SampleFormat& format, WavePort& port)
        : FCard(card), FIsOutput(isOutput), FFormat(format), FPort(port) {
        (isOutput ? card.outputFormat : card.inputFormat) = format;
        (isOutput ? card.outputOpen : card.inputOpen) = true;
    }

    ~Stream() override { (FIsOutput ? FCard.outputOpen : FCard.inputOpen) = false; }

    void Start() override {
        // A running stream keeps its time base. One that has stopped after running dry starts
        // again from now.
        if (FAlarm.IsSet()) return;
        FStart = Clock::now();
        FElapsed = 0ms;
        FAlarm.At(FStart + Step);
    }

    bool Discard() override { return !FCard.stuck; }

private:
    static constexpr Duration Step = 10ms;

    void Tick() {
        // No new alarm is set after a failure, so the port hears of it once per start.
        if (FCard.failure) return FPort.Fail(FCard.failure);
        // The length is the difference of two totals, so that rounding does not add up: at 11025
        // Hz a step is 110.25 frames. Silence is 128 in unsigned 8-bit sound and 0 otherwise.
        Bytes sound(FFormat.BytesIn(FElapsed + Step) - FFormat.BytesIn(FElapsed),
                    FFormat.bits == 8 ? 128 : 0);
        FElapsed += Step;
        // The next step is counted from FStart and not from now, so late alarms cause no drift.
        if (FIsOutput ? Play(sound) : Record(sound)) FAlarm.At(FStart + FElapsed + Step);
    }

    bool Play(Bytes& sound) {
        // At a very low rate a step may hold no bytes. That must not pass for running dry, which
        // would stop the stream.
        if (sound.empty()) return true;
        const std::size_t count = FPort.Take(sound);
        Append(FCard.played, ByteView(sound).first(count));
        // A gap counts only when sound follows a step that was not filled, so the plain end of a
        // playback is none. This also holds when the stream had stopped in between and was started
        // again.
        if (FRanDry && count > 0) ++FCard.gaps;
        FRanDry = count < sound.size();
        return count > 0;
    }

    // Overwrites the start of the prepared silence with what the microphone still has, so a
    // recording goes on after that is used up.
    bool Record(Bytes& sound) {
        Bytes& heard = FCard.microphone;
        const auto end = heard.begin() + std::min(std::ssize(sound), std::ssize(heard));
        std::copy(heard.begin(), end, sound.begin());
        heard.erase(heard.begin(), end);
        FPort.Give(sound);
        return true;
    }

    SoundCard& FCard;
    bool FIsOutput;
    SampleFormat FFormat;
    WavePort& FPort;
    TimePoint FStart;
    Duration FElapsed{};
    bool FRanDry = false;
    Alarm FAlarm{[this] { Tick(); }};
};

class SoundCard::Device : public WaveDevice {
public:
    Device(SoundCard& card, bool isOutput) : FCard(card), FIsOutput(isOutput) {}

    [[nodiscard]] WideString Name() const override { return FCard.FName; }

    MMRESULT Nearest(SampleFormat& format) override {
        format = FCard.FOnlyFormat.value_or(format);
        return FCard.failure;
    }

    MMRESULT Open(const SampleFormat& format, WavePort& port,
                  std::unique_ptr<WaveStream>& stream) override {
        if (FIsOutput ? FCard.outputOpen : FCard.inputOpen) return MMSYSERR_ALLOCATED;
        stream = std::make_unique<Stream>(FCard, FIsOutput, format, port);
        return MMSYSERR_NOERROR;
    }

private:
    SoundCard& FCard;
    bool FIsOutput;
};

SoundCard::SoundCard(std::string name, std::optional<SampleFormat> onlyFormat)
    : FName(std::move(name)), FOnlyFormat(onlyFormat) {
    cards.push_back(this);
    Install();
}

SoundCard::~SoundCard() {
    // The card leaves the list before the devices are installed anew, so no new Device can refer
    // to it.
    std::erase(cards, this);
    Install();
}

void SoundCard::Install() {
    SetWaveDevices(WaveDeviceKind::SoundCard, [](WaveDirection direction) {
        WaveDeviceList devices;
        for (SoundCard* card : cards) {
            devices.push_back(std::make_shared<Device>(*card, direction == WaveDirection::Output));
        }
        return devices;
    });
}

}  // namespace marvix::test
