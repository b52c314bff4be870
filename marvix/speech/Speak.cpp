#include <marvix/foundation/SoundCards.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/platform/speech/Voice.h>
#include <marvix/speech/UnitQXSpeak.h>

namespace marvix {

using enum TSpeakState;

void UnitQXSpeak::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXSpeak>()});
}

QXSpeak::QXSpeak(TComponent* owner)
    : TCMP_ComponentVCL(owner), FPlayNumberOfDevs(waveGetNumDevs(WaveDirection::Output)) {}

QXSpeak::~QXSpeak() {
    BeforeDestruction();
    SpeakStop();
}

void QXSpeak::cfSpeakActive() {
    FVoice = std::make_unique<SpVoice>();
    FVoice->SetNotifyCallbackFunction(
        [window = HWND{HiddenWindow}] { SendMessage(window, WM_QXSPEECH_EVENT, 0, 0); });
    FVoice->SetInterest(SPFEI({SPEI_START_INPUT_STREAM, SPEI_END_INPUT_STREAM, SPEI_TTS_BOOKMARK}));
}

int QXSpeak::Speak(int deviceID, const WideString& text) {
    if (!cfIsActive()) cfSpeakActive();
    const auto token = FVoiceTokens.Item(VoiceID);
    if (!token) return errors::BadVoiceID;
    if (!gfIsSpeechDevice(deviceID, FPlayNumberOfDevs)) return errors::SpeechBadSoundDevice;
    if (const int error = gfSetAudio(false, deviceID, FPlayNumberOfDevs, cfIsUni(), FAudio)) {
        return error;
    }

    FVoice->SetOutput(FAudio);
    FVoice->SetVoice(token);
    FVoice->SetRate(FRate);
    FVoice->SetVolume(FVolume);
    const DWORD flags = SPF_ASYNC | (SpeakPunctuation ? SPF_NLP_SPEAK_PUNC : 0) |
                        (TextIsXML ? SPF_IS_XML : SPF_IS_NOT_XML);
    return gfSpeechResult(FVoice->Speak(text, flags));
}

void QXSpeak::SpeakStop() {
    ++FStopCount;
    if (cfIsActive()) FVoice->Purge();
    FSpeaking = Speaking::Idle;
}

int QXSpeak::SpeakPause() {
    if (FSpeaking != Speaking::Speaking) return 0;
    FVoice->Pause();
    cfEnterState(Speaking::Paused, spsSpeakPaused);
    return 0;
}

int QXSpeak::SpeakContinue() {
    if (FSpeaking != Speaking::Paused) return 0;
    FVoice->Resume();
    cfEnterState(Speaking::Speaking, spsSpeakResumed);
    return 0;
}

bool QXSpeak::SpeakWaitUntilDone(int timeOutMs, bool& aborted) {
    constexpr Duration Slice = 10ms;
    aborted = false;
    if (!cfIsActive()) return true;

    const auto life = WatchLifetime();
    const unsigned stopCount = FStopCount;
    const TimePoint deadline = DeadlineAfter(timeOutMs < 0 ? Forever : Milliseconds(timeOutMs));
    for (;;) {
        const bool done = FVoice->WaitUntilDone(Slice) == S_OK;
        if (!done && Clock::now() > deadline) return false;
        // Also when it is done, or the caller would go on before spsSpeakEnd, in the state 1.
        Application.ProcessMessages();
        aborted = life.expired() || (!done && FStopCount != stopCount);
        if (aborted || done) return !aborted;
    }
}

void QXSpeak::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    if (message.Msg == WM_QXSPEECH_EVENT) return cfHandleEvent();
    message.Result = DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
}

void QXSpeak::cfHandleEvent() {
    const std::optional<SPEVENT> event = cfIsActive() ? FVoice->GetEvent() : std::nullopt;
    if (!event) return;
    switch (event->id) {
        case SPEI_START_INPUT_STREAM: return cfEnterState(Speaking::Speaking, spsSpeakStart);
        case SPEI_TTS_BOOKMARK: return Raise(OnSpeakState, this, spsBookmark, event->text);
        case SPEI_END_INPUT_STREAM:
            if (FSpeaking == Speaking::Paused) FVoice->Resume();
            return cfEnterState(Speaking::Idle, spsSpeakEnd);
        default: return;
    }
}

void QXSpeak::cfEnterState(Speaking speaking, TSpeakState event) {
    FSpeaking = speaking;
    Raise(OnSpeakState, this, event, WideString());
}

int QXSpeak::GetVoiceName(int voiceID, WideString& name) {
    return FVoiceTokens.GetName(voiceID, name);
}

int QXSpeak::PlayGetDevName(int deviceID, WideString& name) {
    return gfPlayGetDevName(deviceID, FPlayNumberOfDevs, name, cfIsUni());
}

int QXSpeak::IsSpeakConfigDialogSupported(TTypeOfDlg typeOfDlg, bool& supported) {
    supported = false;
    const auto token = FVoiceTokens.Item(VoiceID);
    return token ? FDialogs.IsSupported(*token, typeOfDlg, supported) : errors::BadVoiceID;
}

int QXSpeak::SpeakConfigDialog(HWND parentWindow, const WideString& title, TTypeOfDlg typeOfDlg) {
    bool supported = false;
    if (const int error = IsSpeakConfigDialogSupported(typeOfDlg, supported)) return error;
    if (!supported) return errors::SpeechDialogUnsupported;
    return TSpeechDialogs::Show(*FVoiceTokens.Item(VoiceID), parentWindow, title, typeOfDlg);
}

void QXSpeak::cfSetRate(int rate) {
    if (rate < -10 || rate > 10) {
        return ShowMessage("Invalid Value. Valid values range from -10 to 10.");
    }
    FRate = rate;
}

void QXSpeak::cfSetVolume(int volume) {
    if (volume < 0 || volume > 100) {
        return ShowMessage("Invalid Value. Valid values range from 0 to 100.");
    }
    FVolume = volume;
}

}  // namespace marvix
