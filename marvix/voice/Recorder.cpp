#include <marvix/foundation/Rounding.h>
#include <marvix/voice/Recorder.h>

#include <algorithm>
#include <climits>

namespace marvix::voice {

using enum TDeviceInStage;
using enum TSoundState;

namespace {

constexpr double BufferSeconds = 0.45;
constexpr Duration StopWait = 450ms;
constexpr int LevelMilliseconds = 150;

/// The largest magnitude, on the scale of 16 bits.
template <int Width>
int Peak(ByteView samples) {
    int peak = 0;
    for (std::size_t at = 0; at + Width <= samples.size(); at += Width) {
        peak = std::max(peak, std::abs(LoadSample(samples.data() + at, Width)));
    }
    return peak << (16 - 8 * Width);
}

}  // namespace

TRecordingState TRecorder::State() const {
    using enum TRecordingState;
    return !FRecording ? rsIdle : FRecPaused ? rsPaused : rsRecording;
}

int TRecorder::Refusal(int deviceID) const {
    return deviceID == FRecDeviceID ? errors::AlreadyInProgress : errors::AlreadyRecording;
}

int TRecorder::Rec(int deviceID, const WideString& fileName) {
    if (!FinishStop()) return errors::Failed;
    if (FRecording) return Refusal(deviceID);
    if (const int error = FListening ? JoinListening(fileName) : cfRec(deviceID, &fileName)) {
        return error;
    }
    FRecDeviceID = deviceID;
    FRecording = true;
    FRecPaused = false;
    ReportState(ssRecBegin);
    return 0;
}

int TRecorder::JoinListening(const WideString& fileName) {
    // Listening outlasts a device that has broken down, and no buffer would ever say so again.
    if (const int error = CodeOf(waveInStart(FInput->Device))) return error;
    return FFile.OpenRecFile(fileName, FVoice.cfIsUni(), FInput->FRecFormat);
}

int TRecorder::ListenStart(int deviceID) {
    if (!FinishStop()) return errors::Failed;
    if (FListening) return Refusal(deviceID);
    if (const int error = FRecording ? 0 : cfRec(deviceID, nullptr)) return error;
    FRecDeviceID = deviceID;
    FListening = true;
    ReportState(ssListenBegin);
    return 0;
}

int TRecorder::cfRec(int deviceID, const WideString* fileName) {
    const auto hourGlass = ShowHourGlass();
    const int error = StartDevice(deviceID, fileName);
    if (error) {
        FInput.reset();
        FFile.cfCloseRecFile();
    }
    FDeviceInStage = error ? dsiIdle : dsiRecording;
    FSilentBuffers = 0;
    return error;
}

int TRecorder::StartDevice(int deviceID, const WideString* fileName) try {
    const bool isUnicode = FVoice.cfIsUni();
    if (const int error = ResolveDevice(WaveDirection::Input, isUnicode, deviceID)) return error;
    const WAVEFORMATEX record =
        FormatRecord({FVoice.FmtRecSamplesPerSec, std::min<int>(FVoice.FmtRecChannels, 0xFFFF),
                      FVoice.FmtRecBitsPerSample});
    FInput = std::make_unique<TInput>();
    auto& [format, buffers, headers, device, life] = *FInput;
    format = SampleFormatOf(record);
    if (const int error = fileName ? FFile.OpenRecFile(*fileName, isUnicode, format) : 0) {
        return error;
    }

    if (const MMRESULT result = waveInOpen(&device, deviceID, record, FWindow, WAVE_MAPPED)) {
        return CodeOfOpening(result);
    }
    FDeviceInStage = dsiDeviceOpened;
    for (const int i : {0, 1}) {
        buffers[i].resize(BlockSize(format, BufferSeconds));
        headers[i].data = buffers[i];
        if (const int error = CodeOf(waveInAddBuffer(device, headers[i]))) return error;
    }
    FDeviceInStage = dsiHdrPrepared;
    return CodeOf(waveInStart(device));
} catch (const std::exception&) {
    return errors::Failed;
}

void TRecorder::RecPause() {
    if (!FRecording) return;
    FRecPaused = true;
    FTimer.TimerCanStart = false;
    if (ReportPosition(LastByte()) && State() == TRecordingState::rsPaused) {
        ReportState(ssRecPaused, LastByte());
    }
}

void TRecorder::RecContinue() {
    if (State() != TRecordingState::rsPaused) return;
    FRecPaused = false;
    if (!FListening) FSilentBuffers = 0;
    ReportState(ssRecResumed, LastByte());
}

void TRecorder::EndRecording(int error) {
    if (!FRecording) {
        if (error) ReportError(error);
        return;
    }
    FRecording = false;
    FTimer.TimerCanStart = false;
    if (!FFile.cfCloseRecFile() && !error) error = errors::FileReadWrite;

    const auto report = [this, error, last = LastByte()] {
        if (ReportPosition(last) && ReportState(ssRecDone, last) && error) ReportError(error);
    };
    FListening ? report() : cfRecStopALL(report);
}

void TRecorder::ListenStop() {
    if (!std::exchange(FListening, false)) return;
    const auto report = [this] { ReportState(ssListenDone); };
    FRecording ? report() : cfRecStopALL(report);
}

void TRecorder::cfRecStopALL(std::function<void()> report) {
    KillTimer(FWindow, LevelTimer);
    FDeviceInStage = dsiRecorded;
    FStopReport = std::move(report);
    const auto input = FInput->Life.Watch();
    if (!FVoice.IsDestroying()) Application.RunUntil([&] { return input.expired(); }, StopWait);
    if (!input.expired()) FinishStop();
}

// A start that comes while a stop waits calls this first, so the events keep their order.
// False when a handler has destroyed the component.
bool TRecorder::FinishStop() {
    if (FDeviceInStage != dsiRecorded) return true;
    waveInReset(FInput->Device);
    FInput.reset();
    FDeviceInStage = dsiIdle;
    const auto life = FVoice.WatchLifetime();
    std::exchange(FStopReport, nullptr)();
    return !life.expired();
}

// The buffer is dealt with before any event: a handler that pumps would let the next overtake it.
void TRecorder::MMWimData(const TMessage& message) {
    if (FDeviceInStage != dsiRecording || !waveIsSender(FInput->Device, message)) return;
    WAVEHDR& header = waveReturnedHeader(message);
    const ByteView samples = header.data.first(header.bytesRecorded);
    const int writtenBefore = FFile.BytesWritten();
    const bool written = !IsWriting() || FFile.Write(samples);

    KillTimer(FWindow, LevelTimer);
    if (ShowsLevels() || DetectsSilence()) MeasureLevels(samples);
    if (const int error = CodeOf(waveInAddBuffer(FInput->Device, header)))
        return EndRecording(error);
    if (!written) return EndRecording(errors::FileReadWrite);

    const auto running = WatchDevice();
    if (IsWriting() && !FTimer.TimerCanStart) StartReportingFrom(writtenBefore);
    if (running()) ReportLevelAndSilence();
}

// The timer starts with the second buffer, when there is a byte in the file to count from.
void TRecorder::StartReportingFrom(int bytesWritten) {
    if (!ReportsPositions()) return;
    if (bytesWritten > 0) {
        std::int64_t captured = 0;
        if (waveInGetPosition(FInput->Device, captured)) return ReportTick(std::nullopt);
        FRecPosBase = bytesWritten - 1 - captured;
        FTimer.TimerCanStart = true;
    }
    ReportPosition(std::max(bytesWritten - 1, 0));
}

std::optional<int> TRecorder::Position() const {
    std::int64_t captured = 0;
    if (!FInput || waveInGetPosition(FInput->Device, captured)) return std::nullopt;
    return static_cast<int>(std::min<std::int64_t>(captured + FRecPosBase, INT_MAX));
}

void TRecorder::Tick() {
    ReportTick(Position());
}

bool TRecorder::ShowsLevels() const {
    return FVoice.EnableVUMeter && FVoice.OnVUMeter;
}

bool TRecorder::DetectsSilence() const {
    const TTimerSilence& silence = FVoice.SilenceDetection;
    return silence.Seconds > 0 && silence.Enabled && FVoice.OnSilenceDetected &&
           (FListening || IsWriting());
}

// There is a level for each step of the meter. Each is the peak within 0.7 s of its step, which
// is more than a buffer holds, so one pass finds them all.
void TRecorder::MeasureLevels(ByteView samples) {
    const SampleFormat& format = FInput->FRecFormat;
    const int peak = format.bits == 16 ? Peak<2>(samples) : Peak<1>(samples);
    FVULevels.fill(peak);
    FSilentBuffers = peak > FVoice.SilenceDetection.Level ? 0 : FSilentBuffers + 1;

    const auto bytesPerSecond = static_cast<double>(format.BytesIn(1s));
    auto step = static_cast<std::size_t>(Round(bytesPerSecond * LevelMilliseconds / 1000));
    step = std::max<std::size_t>(step + step % 2, 2);
    FVULast = std::clamp<std::size_t>((samples.size() + step - 1) / step, 1, FVULevels.size()) - 1;
    FVUIndex = 0;
}

void TRecorder::ReportLevelAndSilence() {
    const auto running = WatchDevice();
    if (ShowsLevels() && SetTimer(FWindow, LevelTimer, LevelMilliseconds)) LevelTick();
    if (!running() || !DetectsSilence()) return;
    if (FSilentBuffers > FVoice.SilenceDetection.Seconds / BufferSeconds - BufferSeconds / 2) {
        FSilentBuffers = 0;
        Raise(FVoice.OnSilenceDetected, &FVoice);
    }
}

void TRecorder::LevelTick() {
    const std::size_t index = FVUIndex++;
    if (index >= FVULast) KillTimer(FWindow, LevelTimer);
    if (index <= FVULast && ShowsLevels()) Raise(FVoice.OnVUMeter, &FVoice, FVULevels[index]);
}

}  // namespace marvix::voice
