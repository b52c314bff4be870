#include <marvix/drivers/pocketsphinx/FrontEnd.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace marvix {
namespace {

// No microphone ever gave the model digital silence.
constexpr double BackgroundNoise = 8;

constexpr double HissGain = 2;
constexpr double PowerMemory = 64;  // samples
constexpr int SettledAfter = 256;   // samples

// How far a steady noise rises above its own quietest moment.
constexpr double NoiseRipple = 3;

}  // namespace

// Linear interpolation is poor resampling, and chosen for that: it mirrors some of a narrow band
// into the top octave, which the model does not expect to be empty.
void FrontEnd::Convert(MonoView samples, MonoSamples& converted) {
    for (const int sample : samples) {
        const double hiss = FSampleRate < ModelRate ? HissLevel(sample) : 0;
        for (; FPhase < ModelRate; FPhase += FSampleRate) {
            double value = FPrevious + (sample - FPrevious) * (FPhase / double{ModelRate});
            value += hiss * Hiss();
            value += BackgroundNoise * Noise();
            converted.push_back(static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0)));
        }
        FPhase -= ModelRate;
        FPrevious = sample;
    }
}

// Most of an "s" lies above a telephone's band, and "six" is then heard as "eight". A sound whose
// power sits at the top of the band is taken for such a consonant, and is given its hiss back.
// The noise of the line is left out of that, or every pause would be heard as an "f".
double FrontEnd::HissLevel(int sample) {
    const double slope = sample - FPrevious;
    FPower += (sample * sample - FPower) / PowerMemory;
    FSlopePower += (slope * slope - FSlopePower) / PowerMemory;
    if (++FSampleCount <= SettledAfter) return 0;

    FLeastSlopePower = std::min(FLeastSlopePower, FSlopePower);
    const double aboveNoise = std::max(FSlopePower - NoiseRipple * FLeastSlopePower, 0.0);
    const double sharpness = std::min(FSlopePower / (2 * FPower + 1), 1.0);
    return HissGain * std::sqrt(aboveNoise) * sharpness * sharpness;
}

// Each difference tilts white noise further toward the top octave.
double FrontEnd::Hiss() {
    double hiss = Noise() / 4;
    for (double& previous : FDifferences) hiss -= std::exchange(previous, hiss);
    return hiss;
}

double FrontEnd::Noise() {
    return 2.0 * static_cast<double>(FRandom()) / std::minstd_rand::max() - 1;
}

}  // namespace marvix
