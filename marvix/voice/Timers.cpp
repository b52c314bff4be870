#include <marvix/foundation/Rounding.h>
#include <marvix/platform/loop/Application.h>
#include <marvix/voice/Timers.h>

namespace marvix {

bool TTimerPai::Start() {
    Kill();
    return !FEnabled || FMilliseconds <= 0 || SetTimer(FWindow, FTimerID, FMilliseconds - 10);
}

void TTimerPai::Kill() {
    KillTimer(FWindow, FTimerID);
}

void TTimerPai::cfSetEnabled(bool enabled) {
    if (std::exchange(FEnabled, enabled) != enabled) Follow();
}

void TTimerPai::cfSetTimerCanStart(bool canStart) {
    if (std::exchange(FTimerCanStart, canStart) != canStart) Follow();
}

void TTimerPai::Follow() {
    if (FEnabled && FTimerCanStart) {
        Start();
    } else {
        Kill();
    }
}

int TTimerPai::cfGetSecondsInterval() const {
    return static_cast<int>(Round(FMilliseconds / 1000.0));
}

void TTimerPai::cfSetSecondsInterval(int seconds) {
    if (seconds < 0 || seconds > 60)
        return ShowMessage("Interval must be between 0 and 60 seconds");
    FMilliseconds = seconds * 1000;
}

void TTimerPai::cfSetMillisecondsInterval(int milliseconds) {
    if (milliseconds < 0) return ShowMessage("Interval cannot be negative.");
    FMilliseconds = milliseconds;
}

void TTimerSilence::cfSetLevel(int level) {
    if (level < 0 || level > 32000) return ShowMessage("Level must be between 0 and 32000");
    FLevel = level;
}

}  // namespace marvix
