#pragma once

#include <marvix/voice/Engine.h>
#include <marvix/voice/RecordFile.h>

#include <array>

namespace marvix::voice {

enum class TDeviceInStage {
    dsiIdle,
    dsiRecordPaused,  ///< never entered: the device runs on through a pause
    dsiDeviceOpened,
    dsiHdrPrepared,
    dsiRecording,
    dsiRecorded,  ///< a stop is under way
};

/// The input side of QXVoice. One device serves recording and listening, and runs while either
/// does.
class TRecorder : TEngine {
public:
    TRecorder(QXVoice& voice, HWND window)
        : TEngine(voice, window, voice.TimerRec, voice.OnTimerRec) {}

    [[nodiscard]] int Rec(int deviceID, const WideString& fileName);
    void RecStop() { EndRecording(0); }
    void RecPause();
    void RecContinue();
    [[nodiscard]] int ListenStart(int deviceID);
    void ListenStop();

    [[nodiscard]] TRecordingState State() const;
    [[nodiscard]] bool IsListening() const { return FListening; }

    void MMWimData(const TMessage& message);
    void Tick();
    void LevelTick();

private:
    /// The device, from its opening to its closing.
    struct TInput {
        SampleFormat FRecFormat;
        Bytes Buffers[2];
        WAVEHDR Headers[2];
        HWAVEIN Device;
        Lifetime Life;
    };

    [[nodiscard]] int Refusal(int deviceID) const;
    [[nodiscard]] int JoinListening(const WideString& fileName);
    [[nodiscard]] int cfRec(int deviceID, const WideString* fileName);
    [[nodiscard]] int StartDevice(int deviceID, const WideString* fileName);
    void EndRecording(int error);
    void cfRecStopALL(std::function<void()> report);
    bool FinishStop();

    [[nodiscard]] bool IsWriting() const { return FRecording && !FRecPaused; }
    [[nodiscard]] int LastByte() const { return FFile.BytesWritten() - 1; }
    [[nodiscard]] std::optional<int> Position() const;
    void StartReportingFrom(int bytesWritten);

    [[nodiscard]] bool ShowsLevels() const;
    [[nodiscard]] bool DetectsSilence() const;
    void MeasureLevels(ByteView samples);
    void ReportLevelAndSilence();

    /// A test for later: does this device still run?
    [[nodiscard]] auto WatchDevice() const {
        return [this, life = FInput->Life.Watch()] {
            return !life.expired() && FDeviceInStage == TDeviceInStage::dsiRecording;
        };
    }

    TDeviceInStage FDeviceInStage = TDeviceInStage::dsiIdle;
    std::unique_ptr<TInput> FInput;     ///< null in dsiIdle
    std::function<void()> FStopReport;  ///< the events that are due when the device has closed
    TRecordFile FFile;
    bool FRecording = false;
    bool FRecPaused = false;
    bool FListening = false;
    int FRecDeviceID = 0;
    std::int64_t FRecPosBase = 0;  ///< from the device's count of bytes to a position in the file

    int FSilentBuffers = 0;
    std::array<int, 5> FVULevels{};
    std::size_t FVUIndex = 0;
    std::size_t FVULast = 0;
};

}  // namespace marvix::voice
