/*
 * Cuts a stream of samples into frames and tells a listener where a sound begins, goes on and
 * ends, together with its level and any interference. Hear passes whole frames to TakeFrame, which
 * measures each one, updates the meter and the recent levels, and then waits for a sound or
 * follows the one under way; whether FUtterance is set decides which. Flush closes an utterance,
 * for the caller as well as for FollowSound. The listener is called in the middle of this work, so
 * it must not call back into the detector.
 */
#include <marvix/platform/speech/Events.h>
#include <marvix/platform/speech/SoundDetector.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace marvix {
namespace {

// Lengths, in frames of 10 ms.
constexpr int FramesPerSecond = 100;
constexpr int ShortestSound = 4;
constexpr int LeadIn = 25;
constexpr int ClosingQuiet = 40;
constexpr int BackgroundMemory = 300;
constexpr int LongestUtterance = 3000;
constexpr int DeadInput = 500;
constexpr int MeterPeriod = 10;
constexpr int MostClipped = 5;

// Levels, in decibels.
constexpr double AboveBackground = 12;
constexpr double ToneRipple = 2;
constexpr double FaintestSound = -58;
constexpr double FaintestClearSpeech = -42;

constexpr int FullScale = 32768;
constexpr int Clipped = 32000;  // the loudest code of a telephone line is a little above this

}  // namespace

// The rate must be at least 100: with a frame length of zero, the loop in Hear would not end.
SoundDetector::SoundDetector(int sampleRate, Listener& listener)
    : FListener(listener), FFrameLength(sampleRate / FramesPerSecond) {}

void SoundDetector::Hear(MonoView samples) {
    FUnframed.insert(FUnframed.end(), samples.begin(), samples.end());
    // `rest` looks into FUnframed, so nothing is erased until the loop is over. Less than a frame
    // stays for the next call.
    MonoView rest = FUnframed;
    for (; rest.size() >= FFrameLength; rest = rest.subspan(FFrameLength)) {
        TakeFrame(rest.first(FFrameLength));
    }
    FUnframed.erase(FUnframed.begin(), FUnframed.end() - std::ssize(rest));
}

SoundDetector::Frame SoundDetector::Measure(MonoView samples) {
    double sum = 0;
    double squares = 0;
    int peak = 0;
    for (const int sample : samples) {
        sum += sample;
        squares += sample * sample;
        peak = std::max(peak, std::abs(sample));
    }
    // The variance, because the offset of a cheap input is no sound.
    const auto count = static_cast<double>(samples.size());
    const double power = squares / count - (sum / count) * (sum / count);
    // Adding 1 keeps the logarithm finite: a frame of equal samples comes out at about -90 dB.
    return {10 * std::log10((power + 1) / FullScale / FullScale), peak};
}

void SoundDetector::TakeFrame(MonoView samples) {
    const Frame frame = Measure(samples);
    Meter(frame);
    // This comes before Threshold, which needs at least one level to take the minimum of.
    FRecentDecibels.push_back(frame.decibels);
    if (std::ssize(FRecentDecibels) > BackgroundMemory) FRecentDecibels.pop_front();

    const bool loud = frame.decibels > Threshold();
    if (FUtterance) {
        FollowSound(samples, frame, loud);
    } else {
        AwaitSound(samples, loud);
    }
}

// Nobody speaks for seconds without a gap, so the quietest recent moment is the background.
double SoundDetector::Threshold() const {
    // After digital silence at -90 dB the sum would be -78, so the fixed limit of -58 takes over.
    return std::max(std::ranges::min(FRecentDecibels) + AboveBackground, FaintestSound);
}

void SoundDetector::Meter(const Frame& frame) {
    // The count stops at 501, so five seconds of zeros are reported once, until another sample
    // resets it.
    FDeadFrames = frame.peak == 0 ? std::min(FDeadFrames + 1, DeadInput + 1) : 0;
    if (FDeadFrames == DeadInput) FListener.Interfered(SPINTERFERENCE_NOSIGNAL);

    FMeteredPeak = std::max(FMeteredPeak, frame.peak);
    if (++FMeteredFrames < MeterPeriod) return;
    FListener.LevelMeasured((100 * FMeteredPeak + FullScale / 2) / FullScale);
    FMeteredFrames = FMeteredPeak = 0;
}

void SoundDetector::AwaitSound(MonoView samples, bool loud) {
    if (FLeadIn.size() >= LeadIn * FFrameLength) {
        FLeadIn.erase(FLeadIn.begin(), FLeadIn.begin() + std::ssize(samples));
    }
    FLeadIn.insert(FLeadIn.end(), samples.begin(), samples.end());
    FLoudFrames = loud ? FLoudFrames + 1 : 0;
    if (FLoudFrames < ShortestSound) return;

    FLoudFrames = 0;
    FUtterance =
        Utterance{.loudLevels = {FRecentDecibels.end() - ShortestSound, FRecentDecibels.end()}};
    FListener.SoundStarted();
    // The lead-in already holds the loud frames that began the utterance, so nothing is lost or
    // sent twice.
    FListener.SoundContinued(std::exchange(FLeadIn, {}));
}

void SoundDetector::FollowSound(MonoView samples, const Frame& frame, bool loud) {
    Utterance& utterance = *FUtterance;
    utterance.quietFrames = loud ? 0 : utterance.quietFrames + 1;
    if (loud) utterance.loudLevels.push_back(frame.decibels);
    if (frame.peak >= Clipped && ++utterance.clippedFrames == MostClipped) {
        FListener.Interfered(SPINTERFERENCE_TOOLOUD);
    }
    FListener.SoundContinued(samples);
    if (utterance.quietFrames == ClosingQuiet || ++utterance.frames == LongestUtterance) Flush();
}

void SoundDetector::Flush() {
    if (!FUtterance) return;
    const std::vector<double> levels = std::exchange(FUtterance, std::nullopt)->loudLevels;
    const double loudest = std::ranges::max(levels);
    // Speech is neither as even as a tone, nor does it last until it has become the background.
    const auto atTheTop =
        std::ranges::count_if(levels, [&](double each) { return each > loudest - ToneRipple; });
    // Steady means that three quarters of the loud frames lie within 2 dB of the loudest, or that
    // the background has caught up. If a hum between -30 and -26 dB fills the whole memory, the
    // threshold rises to -18 and the hum counts as noise.
    const bool steady = 4 * atTheTop >= 3 * std::ssize(levels) || loudest <= Threshold();
    if (steady) {
        FListener.Interfered(SPINTERFERENCE_NOISE);
    } else if (loudest < FaintestClearSpeech) {
        FListener.Interfered(SPINTERFERENCE_TOOQUIET);
    }
    FListener.SoundEnded(!steady);
}

}  // namespace marvix
