#pragma once

#include <marvix/platform/wave/WaveDevices.h>

#include <string>

namespace marvix::test {

/// Samples of 16 bits, and their bytes.
using Samples = std::vector<std::int16_t>;
Bytes BytesOf(const Samples& samples);
Samples SamplesOf(ByteView bytes);

/// A sine wave, the same on every channel; `amplitude` 1 is full scale.
Bytes Tone(double hertz, Duration length, const SampleFormat& format = {}, double amplitude = 0.5);

/// The share of the power of mono `samples` that lies at one frequency: 1 for a pure tone.
double ToneShare(const Samples& samples, double hertz, int rate = 8000);

/// `samples` without the zeros at its ends.
Samples WithoutSilence(Samples samples);

/// The pieces of a RIFF file. A chunk has its pad byte.
Bytes Chunk(std::string_view id, ByteView content);
Bytes FormatChunk(const SampleFormat& format);
Bytes Riff(std::initializer_list<ByteView> chunks, std::string_view form = "WAVE");

/// A WAVE file with the usual header of 44 bytes.
Bytes WaveImage(ByteView samples, const SampleFormat& format = {});

/// What is in the "data" chunk of a WAVE file.
Bytes WaveSamples(ByteView image);

/// A sound card in memory that works in steps of 10 ms on the loop's clock, real or virtual.
///
/// The cards that exist are the machine's sound cards, numbered in the order of their creation.
/// Each has an output and an input, for one user at a time, and outlives its users.
class SoundCard {
public:
    /// A card with `onlyFormat` has no other.
    explicit SoundCard(std::string name = "Speakers", std::optional<SampleFormat> onlyFormat = {});
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;
    ~SoundCard();

    /// All that the output has played, without the silence of pauses and gaps.
    Bytes played;

    /// How often the output has gone on after it had run dry.
    int gaps = 0;

    /// What the input is still to hear, in the format that it is opened with. Silence follows.
    Bytes microphone;

    /// The formats of the latest openings.
    SampleFormat outputFormat;
    SampleFormat inputFormat;

    bool outputOpen = false;
    bool inputOpen = false;

    /// Unless it is 0, the card fails with this: at its next step, and when it is asked or opened.
    MMRESULT failure = MMSYSERR_NOERROR;

    /// The output ignores being told to stop.
    bool stuck = false;

private:
    class Device;
    class Stream;

    static void Install();

    std::string FName;
    std::optional<SampleFormat> FOnlyFormat;
};

}  // namespace marvix::test
