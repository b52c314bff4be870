#include <marvix/foundation/Rounding.h>
#include <marvix/foundation/SoundCards.h>
#include <marvix/voice/Engine.h>

#include <algorithm>

namespace marvix::voice {

int CodeOf(MMRESULT result) {
    return result ? gfMMResultToQXResult(static_cast<int>(result)) : 0;
}

int CodeOfOpening(MMRESULT result) {
    return result == MMSYSERR_NOMEM ? errors::SoundNotEnabled : CodeOf(result);
}

int ResolveDevice(WaveDirection direction, bool isUnicode, int& deviceID) {
    if (deviceID < -1) return errors::BadSoundDevice;
    if (deviceID > -1) return 0;
    const int kind =
        direction == WaveDirection::Output ? SoundCardForPlayback : SoundCardForRecording;
    return gfGetDefaultSoundCard(kind, waveGetNumDevs(direction), isUnicode, deviceID);
}

std::size_t BlockSize(const SampleFormat& format, double seconds) {
    const std::int64_t frames = std::max<std::int64_t>(Round(format.rate * seconds), 1);
    return static_cast<std::size_t>(frames) * format.FrameSize();
}

bool TEngine::Survives(const auto& action) {
    const auto life = FVoice.WatchLifetime();
    if (!FVoice.IsDestroying()) action();
    return !life.expired();
}

bool TEngine::ReportsPositions() const {
    return FTimer.Milliseconds > 0 && FTimer.Enabled && FOnTimer;
}

bool TEngine::ReportPosition(int bytePosition) {
    return !ReportsPositions() || Survives([&] { Raise(FOnTimer, &FVoice, bytePosition); });
}

bool TEngine::ReportState(TSoundState state, int bytePosition) {
    return Survives([&] { Raise(FVoice.OnSoundState, &FVoice, state, bytePosition, 0); });
}

bool TEngine::ReportError(int errorNumber) {
    return Survives(
        [&] { Raise(FVoice.OnSoundState, &FVoice, TSoundState::ssError, 0, errorNumber); });
}

bool TEngine::Pump() {
    return Survives([] { Application.ProcessMessages(); });
}

void TEngine::ReportTick(std::optional<int> bytePosition) {
    if (!ReportsPositions()) return;
    if (bytePosition) {
        ReportPosition(*bytePosition);
    } else {
        FTimer.TimerCanStart = false;
        ReportError(errors::NoTimer);
    }
}

}  // namespace marvix::voice
