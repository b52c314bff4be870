#include <marvix/voice/Player.h>

namespace marvix::voice {

using enum TDeviceOutStage;
using enum TSoundState;

namespace {

constexpr int StopWaitMilliseconds = 1100;

}  // namespace

TPlayingState TPlayer::State() const {
    switch (FDeviceOutStage) {
        case dsoIdle:
        case dsoPlayed: return TPlayingState::psIdle;
        case dsoPlayPaused: return TPlayingState::psPaused;
        default: return TPlayingState::psPlaying;
    }
}

int TPlayer::cfPlay(int deviceID, TMultiFileType type, TWaveItems items, int from, int to) {
    const auto hourGlass = ShowHourGlass();
    if (const int error = ResolveDevice(WaveDirection::Output, FVoice.cfIsUni(), deviceID)) {
        return error;
    }
    if (FPlayback) return errors::AlreadyInProgress;
    FPlayFileList = std::move(items);
    if (const int error = Open(deviceID, type, from, to)) {
        FPlayback.reset();
        FPlayFileList.clear();
        FDeviceOutStage = dsoIdle;
        return error;
    }

    FNaturalEnd = false;
    FDeviceOutStage = dsoPlaying;
    const auto unchanged = WatchStage();
    if (const int error = FPlayback->QueueBlocks(1)) return StopFor(error);
    ReportState(ssPlayBegin, from);
    if (unchanged()) StartReportingFrom(from);
    return unchanged() ? StopFor(FPlayback->QueueBlocks(2)) : 0;
}

int TPlayer::Open(int deviceID, TMultiFileType type, int from, int to) try {
    const bool inMemory = type == TMultiFileType::mftMultiMemBuffers;
    FPlayback = std::make_unique<TPlayback>(FVoice, type, inMemory ? FMemoryList : FPlayFileList,
                                            FBackMemoryList);
    if (const int error = FPlayback->cfReadPlayFile(from, to, FPlayFormat)) return error;
    if (const int error = FPlayback->OpenDevice(deviceID, FWindow)) return error;
    FDeviceOutStage = dsoDeviceOpened;
    FPlayback->PrepareBlocks();
    FDeviceOutStage = dsoHdrPrepared;
    return 0;
} catch (const std::bad_alloc&) {
    return errors::OutOfMemory;
}

void TPlayer::StartReportingFrom(int position) {
    if (!ReportsPositions()) return;
    const auto unchanged = WatchStage();
    ReportPosition(position);
    if (unchanged()) FTimer.TimerCanStart = true;
}

int TPlayer::Pause() {
    if (FDeviceOutStage != dsoPlaying) return 0;
    FDeviceOutStage = dsoPlayPaused;
    FTimer.TimerCanStart = false;
    const int error = CodeOf(waveOutPause(FPlayback->Device()));
    const auto position = FPausePosition = FPlayback->Position();
    if (error) return StopFor(error);

    const auto unchanged = WatchStage();
    Pump();
    if (position && unchanged()) ReportPosition(*position);
    if (position && unchanged()) ReportState(ssPlayPaused, *position);
    return 0;
}

int TPlayer::Continue() {
    if (FDeviceOutStage != dsoPlayPaused) return 0;
    if (const int error = CodeOf(waveOutRestart(FPlayback->Device()))) return StopFor(error);
    FDeviceOutStage = dsoPlaying;

    const int position = FPausePosition.value_or(0);
    const auto unchanged = WatchStage();
    Pump();
    if (unchanged()) ReportState(ssPlayResumed, position);
    if (unchanged()) StartReportingFrom(position);
    if (unchanged()) Proceed();  // blocks may have come back during the pause
    return 0;
}

void TPlayer::MMWomDone(const TMessage& message) {
    if (!FPlayback || !waveIsSender(FPlayback->Device(), message)) return;
    FPlayback->BlockReturned();
    if (FDeviceOutStage == dsoPlayed) {
        if (FStopWaiting && !FPlayback->HasBlocksOut()) cfPlayStop_2();
    } else if (const int error = CodeOf(waveReturnedHeader(message).error)) {
        FailWith(error);
    } else if (FDeviceOutStage == dsoPlaying) {
        Proceed();
    }
}

void TPlayer::MMWomClose(const TMessage& message) {
    if (FDeviceOutStage == dsoPlaying && waveIsSender(FPlayback->Device(), message)) Stop();
}

void TPlayer::Proceed() {
    if (const int error = FPlayback->QueueBlocks(2)) return FailWith(error);
    if (FPlayback->HasBlocksOut()) return;
    FNaturalEnd = true;
    Stop();
}

void TPlayer::Tick() {
    if (FPlayback) ReportTick(FPlayback->Position());
}

int TPlayer::StopFor(int error) {
    if (error) Stop();
    return error;
}

void TPlayer::FailWith(int error) {
    if (Stop()) ReportError(error);
}

bool TPlayer::Stop() {
    if (!FPlayback) return true;
    FTimer.TimerCanStart = false;
    if (FDeviceOutStage == dsoPlaying) {
        FStopPosition = FNaturalEnd ? FPlayback->EndPosition() : FPlayback->Position();
    } else if (FDeviceOutStage == dsoPlayPaused) {
        FStopPosition = FPausePosition;
    }
    FDeviceOutStage = dsoPlayed;
    waveOutReset(FPlayback->Device());

    const auto life = FVoice.WatchLifetime();
    const auto unchanged = WatchStage();
    Pump();
    if (!unchanged()) return !life.expired();
    if (!FPlayback->HasBlocksOut() || FVoice.IsDestroying()) {
        cfPlayStop_2();
    } else if (!FStopWaiting) {
        FStopWaiting = SetTimer(FWindow, StopWaitTimer, StopWaitMilliseconds);
    }
    return !life.expired();
}

void TPlayer::StopWaitExpired() {
    KillTimer(FWindow, StopWaitTimer);
    if (!FStopWaiting) return;
    const auto unchanged = WatchStage();
    try {
        ReportError(errors::Failed);
    } catch (...) {
        Application.HandleException(unchanged() ? &FVoice : nullptr);  // the stop must still end
    }
    if (unchanged()) cfPlayStop_2();
}

void TPlayer::cfPlayStop_2() {
    KillTimer(FWindow, StopWaitTimer);
    FStopWaiting = false;
    FPlayback.reset();
    FPlayFileList.clear();
    FDeviceOutStage = dsoIdle;

    const std::optional<int> position = FStopPosition;
    if (Pump() && position && ReportPosition(*position)) ReportState(ssPlayDone, *position);
}

}  // namespace marvix::voice
