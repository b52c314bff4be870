#pragma once

#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/speech/Events.h>
#include <marvix/speech/UnitQXSpeechExt.h>
#include <marvix/speech/WordLists.h>

namespace marvix {

class SpRecoContext;
class SpRecoGrammar;

enum class TListeningState { spsIdle, spsDictation, spsVoiceCommand };
enum class TListenState { rtSoundStart, rtSoundEnd, rtInterference };
enum class TVoiceCmdSource { vcVoiceCmdList, vcVoiceCmdXML, vcVoiceCmdXMLFile };

using TOnRecognition = std::function<void(TObject* sender, const WideString& result)>;
/// `param1` is an SPINTERFERENCE_ value with rtInterference, and otherwise 0.
using TOnListenState = std::function<void(TObject* sender, TListenState listenState, int param1)>;
/// `level` is the peak of the latest tenth of a second, from 0 to 100.
using TOnVUMeter = std::function<void(TObject* sender, int level)>;

/// Recognises speech on a sound card, or on a call (see QXPhone::GetWaveRecIDFrom).
///
/// Each of the three starts listens until ListenStop; device -1 is the default sound card. They
/// fail with SpeechEngineBusy while the component listens, and with BadRecognizerID,
/// SpeechBadSoundDevice, SpeechSoundAllocated, SpeechSoundNotEnabled or the code of a device that
/// does not work. A start that fails leaves the state as it was.
class QXListen : public TCMP_ComponentVCL {
public:
    explicit QXListen(TComponent* owner = nullptr);
    ~QXListen() override;

    /// Reports whatever is said, an utterance at a time.
    [[nodiscard]] int DictationStart(int deviceID);

    /// Reports each command that is said, spelt as it was given, and passes over other speech.
    /// BadVoiceCommands when the source is empty or faulty, or holds a word that cannot be
    /// pronounced; XmlRequired when the file's name does not end in ".xml".
    [[nodiscard]] int VoiceCommandStart(int deviceID, TVoiceCmdSource source);

    /// Collects spoken digits, and reports them when there are RecoDigitsMaxNum of them or after a
    /// pause of RecoDigitsTimeOut. `digitsWords` is a table such as "0;zero;oh|1;one|#;pound";
    /// InvalidArgument when it is faulty. The three RecoDigits properties are read now.
    [[nodiscard]] int RecoDigitsStart(int deviceID, const WideString& digitsWords);

    /// Frees the device. No event follows, not even for digits that have been collected.
    /// It takes 0.2 s without pumping, as does each start.
    void ListenStop();

    /// InvalidArgument, and an empty name, when there is no such recogniser.
    [[nodiscard]] int GetRecognizerName(int recognizerID, WideString& name);
    [[nodiscard]] int RecGetDevName(int deviceID, WideString& name);

    /// Whether recogniser RecognizerID has this dialog. SpeechEngineBusy while listening.
    [[nodiscard]] int IsListenConfigDialogSupported(TTypeOfDlg typeOfDlg, bool& supported);
    /// SpeechDialogUnsupported when it has not.
    [[nodiscard]] int ListenConfigDialog(HWND parentWindow, const WideString& title,
                                         TTypeOfDlg typeOfDlg);

    /// The wave input devices that there were when the component was made.
    ReadOnly<int> RecNumberOfDevs = Getter<&QXListen::FRecNumberOfDevs>(this);
    ReadOnly<int> NumberOfRecognizers = Getter<&QXListen::cfGetNumberOfRecognizers>(this);
    ReadOnly<TListeningState> ListeningState = Getter<&QXListen::FListeningState>(this);

    /// From 0; checked when it is used.
    int RecognizerID = 0;

    /// Words and phrases between "|", CR or CR LF.
    WideString VoiceCmdList;
    /// An XML grammar, and the name of a file that holds one.
    WideString VoiceCmdXML;
    WideString VoiceCmdXMLFile;

    /// From 1 to 40.
    Property<int> RecoDigitsMaxNum =
        Accessors<&QXListen::FRecoDigitsMaxNum, &QXListen::cfRecoDigitsMaxNum>(this);
    /// In seconds, from 1 to 15; 0 is none.
    Property<int> RecoDigitsTimeOut =
        Accessors<&QXListen::FRecoDigitsTimeOut, &QXListen::cfRecoDigitsTimeOut>(this);
    /// Goes between the digits of a result.
    WideString RecoDigitsResultSeparator;

    /// OnVUMeter is raised only when this was set, and it was assigned, at the start.
    bool EnableVUMeter = false;

    TOnRecognition OnRecognition;
    TOnListenState OnListenState;
    TOnVUMeter OnVUMeter;

protected:
    void cfWndProc(TMessage& message) override;

private:
    enum class CmdMode { Dictation, List, Xml, XmlFile, Digits };

    [[nodiscard]] int cfStart(int deviceID, CmdMode mode);
    [[nodiscard]] int cfCheckStart(int deviceID, CmdMode mode);
    [[nodiscard]] int cfListenActive(int deviceID);
    [[nodiscard]] int cfLoadGrammar();
    [[nodiscard]] int cfLoadList(WideString list);
    [[nodiscard]] int cfLoadXml();

    void cfHandleEvent();
    void cfCollectDigits(const WideString& word);
    void cfReportDigits();
    void cfDigitTimer();
    void cfTimerRestart();

    [[nodiscard]] int cfGetNumberOfRecognizers() { return FRecognizerTokens.Count(); }
    void cfRecoDigitsMaxNum(int count);
    void cfRecoDigitsTimeOut(int seconds);

    int FRecNumberOfDevs;
    int FRecoDigitsMaxNum = 10;
    int FRecoDigitsTimeOut = 3;
    TListeningState FListeningState = TListeningState::spsIdle;
    CmdMode FCmdMode = CmdMode::Dictation;
    unsigned FStopCount = 0;

    std::vector<TRecoDigitsInfo> FDigits;
    WideString FDigitWords;
    WideString FDigitText;
    int FDigitCount = 0;
    int FDigitMax = 0;
    std::chrono::seconds FDigitTimeOut{};
    WideString FDigitSeparator;
    TimePoint FDigitDeadline;

    std::unique_ptr<SpRecoContext> FContext;
    std::unique_ptr<SpRecoGrammar> FGrammar;
    TSpeechTokens<RecognizerEngine> FRecognizerTokens{SpRecognizers()};
    TSpeechDialogs FDialogs{TTypeOfDlg::tdAddRemoveWord};
};

namespace UnitQXListen {
void Register();
}

}  // namespace marvix
