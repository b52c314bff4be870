#pragma once

#include <marvix/platform/wave/Wave.h>
#include <marvix/voice/UnitQXVoice.h>

namespace marvix::voice {

enum TTimerID : WPARAM { PlayTimer = 1, RecTimer = 2, LevelTimer = 3, StopWaitTimer = 6 };

/// The package error code for the result of a wave function; 0 for success.
[[nodiscard]] int CodeOf(MMRESULT result);

/// The same for opening a device.
[[nodiscard]] int CodeOfOpening(MMRESULT result);

/// Replaces -1 by the number of the default device.
[[nodiscard]] int ResolveDevice(WaveDirection direction, bool isUnicode, int& deviceID);

/// The size of a block of about `seconds`: a whole number of frames, and one at least.
[[nodiscard]] std::size_t BlockSize(const SampleFormat& format, double seconds);

/// What the player and the recorder share: their way to the component's events.
///
/// Whatever raises an event or pumps may find on return that the application has stopped it,
/// started it anew or destroyed the component. So it first takes a watch on what it works on.
class TEngine {
protected:
    TEngine(QXVoice& voice, HWND window, TTimerMilliseconds& timer, const TSoundTimerEvent& onTimer)
        : FVoice(voice), FWindow(window), FTimer(timer), FOnTimer(onTimer) {}

    [[nodiscard]] bool ReportsPositions() const;

    /// These do nothing while the component is being destroyed. They return false when it is gone.
    bool ReportPosition(int bytePosition);
    bool ReportState(TSoundState state, int bytePosition = 0);
    bool ReportError(int errorNumber);
    bool Pump();

    /// A tick of the position timer. A device that cannot tell its position stops the timer.
    void ReportTick(std::optional<int> bytePosition);

    QXVoice& FVoice;
    const HWND FWindow;
    TTimerMilliseconds& FTimer;

private:
    bool Survives(const auto& action);

    const TSoundTimerEvent& FOnTimer;
};

}  // namespace marvix::voice
