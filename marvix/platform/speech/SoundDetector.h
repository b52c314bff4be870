#pragma once

#include <marvix/platform/speech/Engines.h>

#include <deque>
#include <optional>

namespace marvix {

/// Finds the utterances in a stream of sound, by how far they stand out from its background.
class SoundDetector {
public:
    class Listener {
    public:
        virtual void SoundStarted() = 0;
        /// The utterance, piece by piece, with a little of the quiet around it.
        virtual void SoundContinued(MonoView samples) = 0;
        virtual void SoundEnded(bool mayBeSpeech) = 0;
        virtual void Interfered(int interference) = 0;
        /// 0 to 100, ten times a second.
        virtual void LevelMeasured(int level) = 0;

    protected:
        ~Listener() = default;
    };

    SoundDetector(int sampleRate, Listener& listener);

    void Hear(MonoView samples);

    /// Ends an utterance that is under way, because no more sound will come.
    void Flush();

private:
    struct Frame {
        double decibels;  // below full scale
        int peak;
    };

    struct Utterance {
        int frames = 0;
        int quietFrames = 0;
        int clippedFrames = 0;
        std::vector<double> loudLevels;
    };

    static Frame Measure(MonoView samples);
    void TakeFrame(MonoView samples);
    void Meter(const Frame& frame);
    void AwaitSound(MonoView samples, bool loud);
    void FollowSound(MonoView samples, const Frame& frame, bool loud);
    [[nodiscard]] double Threshold() const;

    Listener& FListener;
    std::size_t FFrameLength;
    MonoSamples FUnframed;
    MonoSamples FLeadIn;
    std::deque<double> FRecentDecibels;
    std::optional<Utterance> FUtterance;
    int FLoudFrames = 0;
    int FDeadFrames = 0;
    int FMeteredFrames = 0;
    int FMeteredPeak = 0;
};

}  // namespace marvix
