#pragma once

#include <marvix/voice/Playback.h>

namespace marvix::voice {

enum class TDeviceOutStage {
    dsoIdle,
    dsoDeviceOpened,
    dsoHdrPrepared,
    dsoPlaying,
    dsoPlayPaused,
    dsoPlayed,  ///< stopped, and waiting for the device to hand back its blocks
};

/// The output side of QXVoice: starts, pauses and stops playbacks, and tells the application.
class TPlayer : TEngine {
public:
    TPlayer(QXVoice& voice, HWND window)
        : TEngine(voice, window, voice.TimerPlay, voice.OnTimerPlay) {}

    /// Comes after Stop. For mftMultiMemBuffers it plays FMemoryList in place of `items`.
    [[nodiscard]] int cfPlay(int deviceID, TMultiFileType type, TWaveItems items, int from, int to);

    /// False when a handler has destroyed the component.
    bool Stop();
    [[nodiscard]] int Pause();
    [[nodiscard]] int Continue();

    [[nodiscard]] TPlayingState State() const;

    void MMWomDone(const TMessage& message);
    void MMWomClose(const TMessage& message);
    void Tick();
    void StopWaitExpired();

    SampleFormat FPlayFormat{0, 0, 0};
    TWaveItems FMemoryList;
    TWaveItems FBackMemoryList;

private:
    [[nodiscard]] int Open(int deviceID, TMultiFileType type, int from, int to);
    [[nodiscard]] int StopFor(int error);
    void StartReportingFrom(int position);
    void Proceed();
    void FailWith(int error);
    void cfPlayStop_2();

    /// A test for later: is this playback still there, and in the stage that it is in now?
    [[nodiscard]] auto WatchStage() const {
        return [this, life = FPlayback->Watch(), stage = FDeviceOutStage] {
            return !life.expired() && FDeviceOutStage == stage;
        };
    }

    TDeviceOutStage FDeviceOutStage = TDeviceOutStage::dsoIdle;
    TWaveItems FPlayFileList;
    std::unique_ptr<TPlayback> FPlayback;  ///< null in dsoIdle
    std::optional<int> FPausePosition;
    std::optional<int> FStopPosition;  ///< none for a stop that is not reported
    bool FNaturalEnd = false;
    bool FStopWaiting = false;
};

}  // namespace marvix::voice
