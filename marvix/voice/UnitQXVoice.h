#pragma once

#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/wave/Samples.h>
#include <marvix/voice/Timers.h>

#include <memory>
#include <vector>

namespace marvix {

namespace voice {
class TPlayer;
class TRecorder;
class TQXMemoryStream;
struct TWaveItem;
}  // namespace voice

enum class TPlayingState { psIdle, psPlaying, psPaused };
enum class TRecordingState { rsIdle, rsRecording, rsPaused };
enum class TListeningAudioState { lasIdle, lasListening };

/// Each with the byte position that comes with it, where that is not 0.
enum class TSoundState {
    ssPlayBegin,    ///< `from`, as it was given
    ssPlayPaused,   ///< where it paused
    ssPlayResumed,  ///< where it paused
    ssPlayDone,     ///< where it was stopped, or the last byte
    ssRecBegin,
    ssRecPaused,   ///< the last byte written; -1 when there is none
    ssRecResumed,  ///< the same
    ssRecDone,     ///< the same
    ssError,       ///< the only one with an error number
    ssListenBegin,
    ssListenDone,
};

using TSoundStateEvent =
    std::function<void(TObject* sender, TSoundState state, int bytePosition, int errorNumber)>;
using TSoundTimerEvent = std::function<void(TObject* sender, int bytePosition)>;
using TVUMeterEvent = std::function<void(TObject* sender, int level)>;

/// Plays and records PCM WAVE files, on a sound card or on a call.
///
/// A `deviceID` is the number of a sound card, one that QXPhone reports for a call, or -1 for the
/// default device (16 when there is none). Byte positions count from the first sample of the file,
/// or of the list. Stopping, pausing and continuing pump messages, and so does a start that has to
/// stop something first. A handler may call any method, and may destroy the component.
class QXVoice : public TCMP_ComponentVCL {
    using Self = QXVoice;

public:
    explicit QXVoice(TComponent* owner = nullptr);
    /// Closes both devices and finishes the recording, at once and without events.
    ~QXVoice() override;

    ReadOnly<int> PlayNumberOfDevs = Getter<&Self::cfGetPlayNumberOfDevs>(this);
    ReadOnly<int> RecNumberOfDevs = Getter<&Self::cfGetRecNumberOfDevs>(this);
    ReadOnly<TPlayingState> PlayingState = Getter<&Self::cfGetPlayingState>(this);

    /// The seconds in each of the two blocks, from the next start on. A value that does not lie
    /// between 0.1 and 15 is ignored.
    Property<float> PlayBufferSize =
        Accessors<&Self::FPlayBufferSize, &Self::cfSetPlayBufferSize>(this);

    ReadOnly<TRecordingState> RecordingState = Getter<&Self::cfGetRecordingState>(this);
    ReadOnly<TListeningAudioState> ListeningState = Getter<&Self::cfGetListeningState>(this);

    /// At its end the range or list starts again, and so do the positions.
    bool AutoRepeat = false;

    /// The pace of OnTimerPlay and OnTimerRec: 1000 ms, and off, at first.
    TTimerMilliseconds TimerPlay;
    TTimerMilliseconds TimerRec;

    bool EnableVUMeter = false;

    /// The format of the source that was last opened for playback.
    ReadOnly<int> FmtPlaySamplesPerSec = Getter<&Self::cfGetFmtPlay<&SampleFormat::rate>>(this);
    ReadOnly<int> FmtPlayChannels = Getter<&Self::cfGetFmtPlay<&SampleFormat::channels>>(this);
    ReadOnly<int> FmtPlayBitsPerSample = Getter<&Self::cfGetFmtPlay<&SampleFormat::bits>>(this);

    /// The format in which the input is next opened: 8000 Hz, 1 channel and 16 bits (or 8) at
    /// first. What the device delivers is converted to it.
    Property<int> FmtRecSamplesPerSec =
        Accessors<&Self::FRecSamplesPerSec, &Self::cfSetFmtRecSamplesPerSec>(this);
    Property<int> FmtRecChannels = Accessors<&Self::FRecChannels, &Self::cfSetFmtRecChannels>(this);
    Property<int> FmtRecBitsPerSample =
        Accessors<&Self::FRecBitsPerSample, &Self::cfSetFmtRecBitsPerSample>(this);

    /// Converts a source whose format the output lacks; without it, the start fails with 14.
    bool UseCodec = true;

    /// When OnSilenceDetected comes: after 3 s up to level 6500, and off, at first.
    TTimerSilence SilenceDetection{0, 0};

    /// A file list (gfPopulateFileList) that plays behind the source, followed by the images of
    /// MemoryBackListAdd. Enabled or not, every start checks that all have the source's format.
    WideString BackgroundFiles;
    bool BackgroundEnabled = false;
    /// The background's share of the mix. A value outside 0 to 100 is ignored.
    Property<int> BackgroundVolume =
        Accessors<&Self::FBackgroundVolume, &Self::cfSetBackgroundVolume>(this);
    bool BackgroundAutoRepeat = true;

    /// A failure of a file or a device stops the playback or recording, and ssError follows.
    TSoundStateEvent OnSoundState;
    TSoundTimerEvent OnTimerPlay;
    TSoundTimerEvent OnTimerRec;
    /// While listening or recording; it comes again after each further stretch of silence.
    TNotifyEvent OnSilenceDetected;
    /// Every 150 ms: the peak of the latest 0.45 s of input, from 0 to 32768.
    TVUMeterEvent OnVUMeter;

    /// Plays the bytes `from` to `to`, widened to whole frames; `to` -1 is the end. This and the
    /// other starts stop what is playing, and give -2 when that does not free the device.
    [[nodiscard]] int Play(int deviceID, const WideString& fileName, int from, int to);

    /// The same for the image of a file. Here and in the lists, an image is not copied: it must
    /// stay in place for as long as it is listed or playing.
    [[nodiscard]] int MemoryPlay(const void* memory, int memorySize, int deviceID, int from,
                                 int to);

    /// Plays a file list (gfPopulateFileList) without gaps. 51 when the formats differ.
    [[nodiscard]] int PlayMultipleFiles(int deviceID, const WideString& fileNames,
                                        int& totalDataSize);

    /// Null and empty images are passed over. A playback in progress sees the change.
    void MemoryListAdd(const void* memory, int memorySize);
    void MemoryListClear();
    void MemoryBackListAdd(const void* memory, int memorySize);
    void MemoryBackListClear();

    /// Plays the images of MemoryListAdd without gaps. -88 without any, 51 when the formats differ.
    [[nodiscard]] int MemoryListPlay(int deviceID, int& totalDataSize);

    /// ssPlayDone has come on return, unless the device does not respond: then it comes 1.1 s
    /// later, after ssError with -1.
    void PlayStop();
    [[nodiscard]] int PlayPause();
    [[nodiscard]] int PlayContinue();

    [[nodiscard]] int PlayGetDevName(int deviceID, WideString& name) const;

    /// For all that this program plays on the device. -10 outside 0 to 100.
    [[nodiscard]] int PlaySetVolume(int deviceID, int percent) const;

    /// Records into a new file; while listening, from the device and in the format of that. While
    /// recording it gives -2 for the same device and 36 for another.
    ///
    /// Sound arrives in buffers of 0.45 s, and the file gets those that arrive while the recording
    /// runs unpaused. A full disk or 2 GiB ends it with ssError -93 and a valid file.
    [[nodiscard]] int Rec(int deviceID, const WideString& fileName);

    /// This and ListenStop take 0.45 s when they close the device.
    void RecStop();
    [[nodiscard]] int RecPause();
    [[nodiscard]] int RecContinue();

    [[nodiscard]] int RecGetDevName(int deviceID, WideString& name) const;

    /// Runs the input without a file, for OnVUMeter and OnSilenceDetected; while recording, it
    /// shares that device. While listening it gives -2 for the same device and 36 for another.
    [[nodiscard]] int ListenStart(int deviceID);
    void ListenStop();

    /// 37 for anything but a PCM WAVE file, -88 for one without samples. The results are 0 on
    /// failure.
    [[nodiscard]] int ValidateFile(const WideString& fileName, int& dataSize, int& samplesPerSec,
                                   int& bitsPerSample, int& channels) const;
    [[nodiscard]] int MemoryGetInfo(const void* memory, int memorySize, int& dataSize,
                                    int& samplesPerSec, int& bitsPerSample, int& channels) const;

    /// Reads any file whole. The block is the component's, until MemoryRelease or its end.
    [[nodiscard]] int MemoryLoadFile(const WideString& fileName, void*& memory, int& memorySize);

    /// Ignores any other pointer. A block that this component has listed or is playing is freed
    /// when that ends.
    void MemoryRelease(const void* memory);

    /// "mm:ss" for `timeFormat` 0, "mm:ss:t" with tenths for 1, else "mm:ss:hh" with hundredths.
    [[nodiscard]] static AnsiString FmtByteToTime(int samplesPerSec, int bitsPerSample,
                                                  int channels, int bytePosition, int timeFormat);

protected:
    void cfWndProc(TMessage& message) override;

private:
    [[nodiscard]] int cfGetPlayNumberOfDevs() const;
    [[nodiscard]] int cfGetRecNumberOfDevs() const;
    [[nodiscard]] TPlayingState cfGetPlayingState() const;
    [[nodiscard]] TRecordingState cfGetRecordingState() const;
    [[nodiscard]] TListeningAudioState cfGetListeningState() const;
    [[nodiscard]] SampleFormat PlayFormat() const;
    template <int SampleFormat::*Field>
    [[nodiscard]] int cfGetFmtPlay() const {
        return PlayFormat().*Field;
    }

    void cfSetPlayBufferSize(float seconds);
    void cfSetFmtRecSamplesPerSec(int rate);
    void cfSetFmtRecChannels(int channels);
    void cfSetFmtRecBitsPerSample(int bits);
    void cfSetBackgroundVolume(int percent);

    [[nodiscard]] voice::TWaveItem ItemInMemory(const void* memory, int memorySize) const;
    bool Dispatch(const TMessage& message);

    float FPlayBufferSize = 1;
    int FRecSamplesPerSec = 8000;
    int FRecChannels = 1;
    int FRecBitsPerSample = 16;
    int FBackgroundVolume = 30;
    std::vector<std::shared_ptr<voice::TQXMemoryStream>> FLoadedBlocks;
    std::unique_ptr<voice::TPlayer> FPlayer;
    std::unique_ptr<voice::TRecorder> FRecorder;
};

namespace UnitQXVoice {
void Register();
}

}  // namespace marvix
