#pragma once

#include <marvix/foundation/ComponentBase.h>
#include <marvix/speech/UnitQXSpeechExt.h>

namespace marvix {

class SpVoice;

enum class TSpeakState { spsSpeakStart, spsSpeakPaused, spsSpeakResumed, spsSpeakEnd, spsBookmark };

/// `strParam1` is the name of the bookmark, and empty for the other states.
using TOnSpeakState =
    std::function<void(TObject* sender, TSpeakState speakState, const WideString& strParam1)>;

/// Speaks text on a sound card, or on a call (see QXPhone::GetWavePlayIDFrom).
class QXSpeak : public TCMP_ComponentVCL {
public:
    explicit QXSpeak(TComponent* owner = nullptr);
    ~QXSpeak() override;

    /// Starts to speak and returns at once; while another text is spoken, this one waits its turn.
    /// A text keeps the device and the properties that it was given with. Device -1 is the default
    /// sound card. The device is held until the last text has ended.
    ///
    /// Fails with BadVoiceID, SpeechBadSoundDevice, SpeechSoundAllocated, the code of a device that
    /// does not work, or BadVoiceCommands for mark-up that is not well-formed.
    [[nodiscard]] int Speak(int deviceID, const WideString& text);

    /// Falls silent and forgets the texts that wait. No event follows.
    void SpeakStop();

    /// Each does nothing, and returns 0, unless the component is speaking or paused respectively.
    [[nodiscard]] int SpeakPause();
    [[nodiscard]] int SpeakContinue();

    /// 0 idle, 1 speaking, 2 paused. It follows the events, so it is still 0 right after Speak.
    [[nodiscard]] int SpeakState() const { return static_cast<int>(FSpeaking); }

    /// Pumps messages until all has been said and its events have been raised. False when the time
    /// ran out, or, with `aborted`, when a handler cut the speech short or destroyed the component.
    /// A negative time is no limit.
    bool SpeakWaitUntilDone(int timeOutMs, bool& aborted);

    /// InvalidArgument, and an empty name, when there is no such voice.
    [[nodiscard]] int GetVoiceName(int voiceID, WideString& name);
    [[nodiscard]] int PlayGetDevName(int deviceID, WideString& name);

    /// Whether voice VoiceID has this dialog. None has tdAddRemoveWord.
    [[nodiscard]] int IsSpeakConfigDialogSupported(TTypeOfDlg typeOfDlg, bool& supported);
    /// SpeechDialogUnsupported when it has not.
    [[nodiscard]] int SpeakConfigDialog(HWND parentWindow, const WideString& title,
                                        TTypeOfDlg typeOfDlg);

    /// The wave output devices that there were when the component was made.
    ReadOnly<int> PlayNumberOfDevs = Getter<&QXSpeak::FPlayNumberOfDevs>(this);
    ReadOnly<int> NumberOfVoices = Getter<&QXSpeak::cfGetNumberOfVoices>(this);

    /// From 0; checked when it is used.
    int VoiceID = 0;
    /// From -10, a third of the usual speed, to 10, three times that speed.
    Property<int> Rate = Accessors<&QXSpeak::FRate, &QXSpeak::cfSetRate>(this);
    /// From 0 to 100.
    Property<int> Volume = Accessors<&QXSpeak::FVolume, &QXSpeak::cfSetVolume>(this);
    /// Punctuation marks are spoken as words.
    bool SpeakPunctuation = false;
    /// Texts may hold the tags bookmark, silence, rate, volume and spell. Others are passed over.
    bool TextIsXML = false;

    /// Each text gives spsSpeakStart, its bookmarks as the sound reaches them, and spsSpeakEnd.
    /// A device that breaks down ends the text early.
    TOnSpeakState OnSpeakState;

protected:
    void cfWndProc(TMessage& message) override;

private:
    enum class Speaking { Idle, Speaking, Paused };

    void cfSpeakActive();
    [[nodiscard]] bool cfIsActive() const { return FVoice != nullptr; }
    void cfHandleEvent();
    void cfEnterState(Speaking speaking, TSpeakState event);
    [[nodiscard]] int cfGetNumberOfVoices() { return FVoiceTokens.Count(); }
    void cfSetRate(int rate);
    void cfSetVolume(int volume);

    int FPlayNumberOfDevs;
    int FRate = 0;
    int FVolume = 100;
    Speaking FSpeaking = Speaking::Idle;
    unsigned FStopCount = 0;
    SpMMAudio FAudio;
    std::unique_ptr<SpVoice> FVoice;
    TSpeechTokens<VoiceEngine> FVoiceTokens{SpVoices()};
    TSpeechDialogs FDialogs{TTypeOfDlg::tdAudioProperties};
};

namespace UnitQXSpeak {
void Register();
}

}  // namespace marvix
