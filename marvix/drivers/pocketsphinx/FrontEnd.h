#pragma once

#include <marvix/platform/speech/Engines.h>

#include <array>
#include <limits>
#include <random>

namespace marvix {

/// Makes sound of any rate into what the wide-band model was trained on.
class FrontEnd {
public:
    static constexpr int ModelRate = 16000;

    explicit FrontEnd(int sampleRate) : FSampleRate(sampleRate) {}

    /// Appends the next piece of the utterance to `converted`.
    void Convert(MonoView samples, MonoSamples& converted);

    /// Forgets the utterance, and the noise that was behind it.
    void Reset() { *this = FrontEnd(FSampleRate); }

private:
    double HissLevel(int sample);
    double Hiss();
    double Noise();

    int FSampleRate;
    int FPhase = 0;  // of the next output after FPrevious, where ModelRate is one input sample
    int FPrevious = 0;
    double FPower = 0;
    double FSlopePower = 0;
    double FLeastSlopePower = std::numeric_limits<double>::max();
    int FSampleCount = 0;
    std::array<double, 3> FDifferences{};
    std::minstd_rand FRandom;
};

}  // namespace marvix
