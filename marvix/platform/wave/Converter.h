#pragma once

#include <marvix/platform/wave/Samples.h>

#include <memory>

struct soxr;

namespace marvix {

/// Changes the rate, width and channels of a stream of samples that arrives in pieces of any size.
/// Between equal formats it changes no bit.
class Converter {
public:
    /// False when it cannot be done.
    [[nodiscard]] bool Open(const SampleFormat& from, const SampleFormat& to);
    [[nodiscard]] static bool IsPossible(const SampleFormat& from, const SampleFormat& to);

    /// Appends whole frames to `out`. A change of rate holds the latest few back.
    void Convert(ByteView samples, Bytes& out);
    [[nodiscard]] bool HoldsSamples() const { return FHoldsSamples; }

    /// Ends the stream: appends what is held back, and is ready for another.
    void Flush(Bytes& out);

private:
    struct DeleteResampler {
        void operator()(soxr* resampler) const;
    };

    void ConvertFrames(ByteView frames, Bytes& out);
    void Decode(ByteView frames);
    void Resample(const float* frames, std::size_t count, Bytes& out);
    void Encode(std::span<const float> samples, Bytes& out) const;

    SampleFormat FFrom;
    SampleFormat FTo;
    std::unique_ptr<soxr, DeleteResampler> FResampler;
    bool FHoldsSamples = false;
    Bytes FSplitFrame;
    std::vector<float> FDecoded;
    std::vector<float> FResampled;
};

/// Scales whole frames. The low word of `volume` is for the even channels, the high for the odd.
void ApplyVolume(std::span<Byte> frames, const SampleFormat& format, DWORD volume);

}  // namespace marvix
