/*
 * Turns a stream of PCM samples from one format into another, and scales samples by a volume.
 * Convert cuts the incoming bytes into whole frames; ConvertFrames decodes them to floats with the
 * target's channels, passes them through soxr if the rates differ, and encodes them at the
 * target's width. Open must come first. A split frame and soxr's own delay carry over between
 * calls until Flush.
 */
#include <marvix/platform/wave/Converter.h>

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace marvix {
namespace {

// Below it, a few bytes would grow into megabytes.
constexpr int LowestRate = 1000;

constexpr std::size_t FramesPerPass = 1024;

double FullScale(const SampleFormat& format) {
    return std::ldexp(1.0, format.bits - 1);
}

}  // namespace

void Converter::DeleteResampler::operator()(soxr* resampler) const {
    soxr_delete(resampler);
}

bool Converter::IsPossible(const SampleFormat& from, const SampleFormat& to) {
    return from.rate == to.rate || std::min(from.rate, to.rate) >= LowestRate;
}

bool Converter::Open(const SampleFormat& from, const SampleFormat& to) {
    FFrom = from;
    FTo = to;
    if (from.rate == to.rate) return true;

    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    runtime.log2_min_dft_size = 8;  // the shortest delay
    // Decode has already changed the channels, so the resampler runs with the target's count. The
    // null specs leave soxr's defaults, which take and give interleaved floats.
    FResampler.reset(soxr_create(from.rate, to.rate, static_cast<unsigned>(to.channels), nullptr,
                                 nullptr, nullptr, &runtime));
    FResampled.resize(FramesPerPass * to.channels);
    return FResampler != nullptr;
}

void Converter::Convert(ByteView samples, Bytes& out) {
    const std::size_t frameSize = FFrom.FrameSize();
    // A frame begun by an earlier call is completed first. With 4-byte frames, 3 bytes kept and 5
    // arriving, 1 byte completes the old frame and the other 4 form a whole one.
    if (!FSplitFrame.empty()) {
        const std::size_t more = std::min(frameSize - FSplitFrame.size(), samples.size());
        Append(FSplitFrame, samples.first(more));
        samples = samples.subspan(more);
        if (FSplitFrame.size() < frameSize) return;
        ConvertFrames(FSplitFrame, out);
    }
    const std::size_t whole = samples.size() - samples.size() % frameSize;
    if (whole > 0) ConvertFrames(samples.first(whole), out);
    FSplitFrame.assign(samples.begin() + static_cast<std::ptrdiff_t>(whole), samples.end());
}

void Converter::Flush(Bytes& out) {
    FSplitFrame.clear();
    if (!FHoldsSamples) return;
    // Null input tells soxr that the stream has ended, so it gives out the rest. FHoldsSamples is
    // set only where there is a resampler, so there is one here.
    Resample(nullptr, 0, out);
    soxr_clear(FResampler.get());
    FHoldsSamples = false;
}

void Converter::ConvertFrames(ByteView frames, Bytes& out) {
    if (FFrom == FTo) return Append(out, frames);
    Decode(frames);
    if (!FResampler) return Encode(FDecoded, out);
    FHoldsSamples = true;
    Resample(FDecoded.data(), FDecoded.size() / FTo.channels, out);
}

// Channel n goes to channel n modulo the new count: fewer channels are averages, more are copies.
void Converter::Decode(ByteView frames) {
    const int width = FFrom.bits / 8;
    const double scale = FullScale(FFrom);
    FDecoded.clear();
    for (std::size_t frame = 0; frame < frames.size(); frame += FFrom.FrameSize()) {
        for (int channel = 0; channel < FTo.channels; ++channel) {
            double sum = 0;
            int count = 0;
            // From 6 channels to 2, target 0 averages sources 0, 2 and 4; from 1 to 2, both
            // targets read source 0. The start lies below the source count, so `count` is never 0
            // in the division.
            for (int source = channel % FFrom.channels; source < FFrom.channels;
                 source += FTo.channels, ++count) {
                sum += LoadSample(&frames[frame + source * width], width);
            }
            FDecoded.push_back(static_cast<float>(sum / (count * scale)));
        }
    }
}

void Converter::Resample(const float* frames, std::size_t count, Bytes& out) {
    std::size_t made = 0;
    // A full buffer may mean that more is waiting, so soxr is asked again. The exchange offers the
    // input just once, and a count of 0 after that.
    do {
        // Without a place to report what it has used, it takes all of the input.
        if (soxr_process(FResampler.get(), frames, std::exchange(count, 0), nullptr,
                         FResampled.data(), FramesPerPass, &made)) {
            return;
        }
        Encode(std::span(FResampled).first(made * FTo.channels), out);
    } while (made == FramesPerPass);
}

void Converter::Encode(std::span<const float> samples, Bytes& out) const {
    const int width = FTo.bits / 8;
    const double scale = FullScale(FTo);
    std::size_t at = out.size();
    out.resize(at + samples.size() * width);
    for (const float sample : samples) {
        // At 16 bits the scale is 32768, so a sample of 1.0 is held to 32767; without the clamp it
        // would wrap to the lowest value.
        StoreSample(&out[at], width, std::llrint(std::clamp(sample * scale, -scale, scale - 1)));
        at += width;
    }
}

void ApplyVolume(std::span<Byte> frames, const SampleFormat& format, DWORD volume) {
    if (volume == FullVolume) return;
    // A word of 0xFFFF gives a gain of exactly 1, which leaves its channels as they are.
    const double gains[] = {(volume & 0xFFFF) / 65535.0, (volume >> 16) / 65535.0};
    const int width = format.bits / 8;
    for (std::size_t i = 0; i < frames.size() / width; ++i) {
        Byte* const sample = &frames[i * width];
        const double gain = gains[i % format.channels % 2];
        StoreSample(sample, width, std::llrint(LoadSample(sample, width) * gain));
    }
}

}  // namespace marvix
