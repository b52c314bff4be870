#include <marvix/foundation/FileStream.h>
#include <marvix/foundation/SoundCards.h>
#include <marvix/platform/base/Utf16.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/loop/Waits.h>
#include <marvix/platform/speech/Recognizer.h>
#include <marvix/platform/speech/Words.h>
#include <marvix/speech/UnitQXListen.h>

namespace marvix {
namespace {

using enum TListeningState;
using enum TListenState;

constexpr const char16_t* ByteOrderMark = u"\uFEFF";

constexpr WPARAM DigitTimer = 1;
constexpr int DigitTimerMs = 400;

// For the device to come to rest before anybody opens it again.
constexpr Duration SettlingTime = 200ms;

int CodeOfActivation(HRESULT result) {
    const bool notEnabled = (result & 0xFFFF) == (E_OUTOFMEMORY & 0xFFFF);
    return notEnabled ? errors::SpeechSoundNotEnabled : gfSpeechResult(result);
}

// A result has single blanks between its words and none around them, whatever the table has.
bool HaveSameWords(const WideString& left, const WideString& right) {
    return SplitWords(left.ToAnsi()) == SplitWords(right.ToAnsi());
}

}  // namespace

void UnitQXListen::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXListen>()});
}

QXListen::QXListen(TComponent* owner)
    : TCMP_ComponentVCL(owner), FRecNumberOfDevs(waveGetNumDevs(WaveDirection::Input)) {}

QXListen::~QXListen() {
    BeforeDestruction();
    if (FGrammar) ListenStop();
}

int QXListen::DictationStart(int deviceID) {
    return cfStart(deviceID, CmdMode::Dictation);
}

int QXListen::VoiceCommandStart(int deviceID, TVoiceCmdSource source) {
    switch (source) {
        case TVoiceCmdSource::vcVoiceCmdList: return cfStart(deviceID, CmdMode::List);
        case TVoiceCmdSource::vcVoiceCmdXML: return cfStart(deviceID, CmdMode::Xml);
        case TVoiceCmdSource::vcVoiceCmdXMLFile: return cfStart(deviceID, CmdMode::XmlFile);
    }
    return errors::InvalidArgument;
}

int QXListen::RecoDigitsStart(int deviceID, const WideString& digitsWords) {
    if (FListeningState != spsIdle) return errors::SpeechEngineBusy;
    FDigits = gfParseDigitsWords(digitsWords);
    if (FDigits.empty()) return errors::InvalidArgument;

    FDigitWords.clear();
    for (const TRecoDigitsInfo& entry : FDigits) FDigitWords += entry.Word + "|";
    FDigitText.clear();
    FDigitCount = 0;
    FDigitMax = FRecoDigitsMaxNum;
    FDigitTimeOut = std::chrono::seconds(FRecoDigitsTimeOut);
    FDigitSeparator = RecoDigitsResultSeparator;
    if (const int error = cfStart(deviceID, CmdMode::Digits)) return error;

    if (FDigitTimeOut == 0s) return 0;
    cfTimerRestart();
    if (SetTimer(HiddenWindow, DigitTimer, DigitTimerMs)) return 0;
    ListenStop();
    return errors::OutOfMemory;
}

void QXListen::ListenStop() {
    ++FStopCount;
    KillTimer(HiddenWindow, DigitTimer);
    FGrammar.reset();
    FListeningState = spsIdle;
    Sleep(SettlingTime);
}

int QXListen::cfStart(int deviceID, CmdMode mode) {
    if (const int error = cfCheckStart(deviceID, mode)) return error;
    ListenStop();
    FCmdMode = mode;

    int error = cfListenActive(deviceID);
    if (error == 0) error = cfLoadGrammar();
    if (error == 0) error = CodeOfActivation(FGrammar->Activate());
    if (error == 0) {
        FListeningState = mode == CmdMode::Dictation ? spsDictation : spsVoiceCommand;
    } else {
        FGrammar.reset();
    }
    return error;
}

int QXListen::cfCheckStart(int deviceID, CmdMode mode) {
    if (FListeningState != spsIdle) return errors::SpeechEngineBusy;
    if ((mode == CmdMode::List && VoiceCmdList.empty()) ||
        (mode == CmdMode::Xml && VoiceCmdXML.empty()) ||
        (mode == CmdMode::XmlFile && VoiceCmdXMLFile.empty())) {
        return errors::BadVoiceCommands;
    }
    if (!FRecognizerTokens.Item(RecognizerID)) return errors::BadRecognizerID;
    if (!gfIsSpeechDevice(deviceID, FRecNumberOfDevs)) return errors::SpeechBadSoundDevice;
    if (mode == CmdMode::XmlFile && !WideUpperCase(VoiceCmdXMLFile).ends_with(u".XML")) {
        return errors::XmlRequired;
    }
    return 0;
}

int QXListen::cfListenActive(int deviceID) {
    SpMMAudio audio;
    if (const int error = gfSetAudio(true, deviceID, FRecNumberOfDevs, cfIsUni(), audio)) {
        return error;
    }
    FContext =
        std::make_unique<SpRecoContext>(SpRecognizer{audio, FRecognizerTokens.Item(RecognizerID)});
    FContext->SetNotifyCallbackFunction(
        [window = HWND{HiddenWindow}] { SendMessage(window, WM_QXSPEECH_EVENT, 0, 0); });
    FContext->SetInterest(
        SPFEI({SPEI_SOUND_START, SPEI_SOUND_END, SPEI_RECOGNITION, SPEI_INTERFERENCE}) |
        (EnableVUMeter && OnVUMeter ? SPFEI({SPEI_SR_AUDIO_LEVEL}) : 0));
    FGrammar = std::make_unique<SpRecoGrammar>(*FContext);
    return 0;
}

int QXListen::cfLoadGrammar() {
    switch (FCmdMode) {
        case CmdMode::List: return cfLoadList(VoiceCmdList);
        case CmdMode::Digits: return cfLoadList(FDigitWords);
        case CmdMode::Xml: return cfLoadXml();
        case CmdMode::XmlFile: return gfSpeechResult(FGrammar->LoadCmdFromFile(VoiceCmdXMLFile));
        case CmdMode::Dictation: break;
    }
    return gfSpeechResult(FGrammar->LoadDictation());
}

int QXListen::cfLoadList(WideString list) {
    for (WideString token; gfRemoveFirstStrToken(list, token);) FGrammar->AddWordTransition(token);
    return gfSpeechResult(FGrammar->Commit());
}

// The file stays open until it has been read, so that nobody can put another in its place.
int QXListen::cfLoadXml() {
    int error = 0;
    const auto file = TQXFileStream::CreateTemporary(GetTempPath() + "we", ".xml", error);
    if (!file) return error;
    if (!file->WriteAll(ToUtf16LE(WideString(ByteOrderMark) + VoiceCmdXML))) return errors::Failed;
    return gfSpeechResult(FGrammar->LoadCmdFromFile(file->FileName));
}

void QXListen::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    if (message.Msg == WM_TIMER) return cfDigitTimer();
    if (message.Msg == WM_QXSPEECH_EVENT) return cfHandleEvent();
    message.Result = DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
}

void QXListen::cfHandleEvent() {
    const std::optional<SPEVENT> event = FContext ? FContext->GetEvent() : std::nullopt;
    if (!event) return;
    switch (event->id) {
        case SPEI_SOUND_START: return Raise(OnListenState, this, rtSoundStart, 0);
        case SPEI_SOUND_END: return Raise(OnListenState, this, rtSoundEnd, 0);
        case SPEI_INTERFERENCE: return Raise(OnListenState, this, rtInterference, event->value);
        case SPEI_SR_AUDIO_LEVEL: return Raise(OnVUMeter, this, event->value);
        case SPEI_RECOGNITION:
            if (FCmdMode == CmdMode::Digits) return cfCollectDigits(event->text);
            return Raise(OnRecognition, this, event->text);
        default: return;
    }
}

void QXListen::cfCollectDigits(const WideString& word) {
    if (!OnRecognition) return;
    const auto life = WatchLifetime();
    const unsigned stopCount = FStopCount;
    for (const TRecoDigitsInfo& entry : FDigits) {
        if (!HaveSameWords(entry.Word, word)) continue;
        cfTimerRestart();
        if (!FDigitText.empty()) FDigitText += FDigitSeparator;
        FDigitText += entry.Digit;
        if (++FDigitCount < FDigitMax) continue;
        cfReportDigits();
        if (life.expired() || FStopCount != stopCount) return;  // the table may be gone
    }
}

// Emptied first, because a handler that pumps may be given the next digits.
void QXListen::cfReportDigits() {
    FDigitCount = 0;
    Raise(OnRecognition, this, std::exchange(FDigitText, {}));
}

void QXListen::cfDigitTimer() {
    if (Clock::now() < FDigitDeadline) return;
    cfTimerRestart();
    if (OnRecognition && FDigitCount > 0) cfReportDigits();
}

void QXListen::cfTimerRestart() {
    FDigitDeadline = DeadlineAfter(FDigitTimeOut);
}

int QXListen::GetRecognizerName(int recognizerID, WideString& name) {
    return FRecognizerTokens.GetName(recognizerID, name);
}

int QXListen::RecGetDevName(int deviceID, WideString& name) {
    return gfRecGetDevName(deviceID, FRecNumberOfDevs, name, cfIsUni());
}

int QXListen::IsListenConfigDialogSupported(TTypeOfDlg typeOfDlg, bool& supported) {
    supported = false;
    if (FListeningState != spsIdle) return errors::SpeechEngineBusy;
    const auto token = FRecognizerTokens.Item(RecognizerID);
    return token ? FDialogs.IsSupported(*token, typeOfDlg, supported) : errors::BadRecognizerID;
}

int QXListen::ListenConfigDialog(HWND parentWindow, const WideString& title, TTypeOfDlg typeOfDlg) {
    bool supported = false;
    if (const int error = IsListenConfigDialogSupported(typeOfDlg, supported)) return error;
    if (!supported) return errors::SpeechDialogUnsupported;
    const auto token = FRecognizerTokens.Item(RecognizerID);
    return TSpeechDialogs::Show(*token, parentWindow, title, typeOfDlg);
}

void QXListen::cfRecoDigitsMaxNum(int count) {
    if (count < 1 || count > 40) {
        return ShowMessage("RecoDigitsMaxNum property must be set to a value ranging from 1 to 40");
    }
    FRecoDigitsMaxNum = count;
}

void QXListen::cfRecoDigitsTimeOut(int seconds) {
    if (seconds < 0 || seconds > 15) {
        return ShowMessage(
            "RecoDigitsTimeOut property must be set to a value ranging from 0 to 15");
    }
    FRecoDigitsTimeOut = seconds;
}

}  // namespace marvix
