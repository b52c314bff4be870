/*
 * Plays one scripted office call and checks it step by step. CallTheOffice creates two phones and
 * hands the same pair to the steps, which share the one call that Connect sets up. The order
 * matters: the menu, the key and the recording need the call connected, DrawMessage loads what
 * TakeMessage has written, and PutThrough comes last because it takes Reception out of the call.
 */
#include <marvix/speech/UnitQXListen.h>
#include <marvix/speech/UnitQXSpeak.h>
#include <marvix/voice/UnitQXVoice.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include "Story.h"

namespace tour {
namespace {

using enum TCallState;

// Returns only after the sentence has ended, so two calls in a row never talk over each other, and
// the local voice lives as long as it is needed.
void Say(const std::string& who, Extension& phone, const std::string& text) {
    Tell(who + ": \"" + text + '"');
    QXSpeak voice;
    Check(voice.Speak(phone.WavePlayID, text));
    bool aborted = false;
    Expect(voice.SpeakWaitUntilDone(60'000, aborted), "the sentence to end");
}

void Connect(Extension& ada, Extension& reception) {
    std::string caller;
    // The handler writes to a local variable while the phone outlives this function, so it is
    // removed again before the return.
    reception.OnCallerID = [&](TObject*, int, const WideString& number, const WideString& name,
                               int) { caller = name.ToAnsi() + ", " + number.ToAnsi(); };
    Tell("Ada dials 102.");
    ada.Dial(Reception);
    ada.AwaitState(csConnected);
    reception.AwaitState(csConnected);
    reception.OnCallerID = nullptr;
    // The handler joins name and number with a comma, hence this form.
    Expect(caller == "Ada Lovelace, 101", "Ada's caller ID");
    Tell("Reception, a program, answers. Its caller ID shows " + caller + ".");
}

void ChooseByVoice(Extension& ada, Extension& reception) {
    Say("Reception", reception, "Welcome to the office. Please say sales, support or accounts.");
    std::string choice;
    QXListen ear;
    ear.VoiceCmdList = "sales|support|accounts";
    // The text declared above outlives the recogniser that writes to it.
    ear.OnRecognition = [&](TObject*, const WideString& word) { choice = word.ToAnsi(); };
    Check(ear.VoiceCommandStart(reception.WaveRecID, TVoiceCmdSource::vcVoiceCmdList));
    // Events run for half a second with the recogniser already started, so listening is under way
    // before Ada speaks.
    Application.RunFor(500ms);
    Say("Ada", ada, "Support");
    // The word may already have arrived while Ada's sentence was being waited for; the wait then
    // finds its condition met.
    Await("a word to be recognised", [&] { return !choice.empty(); });
    // The comparison heeds case: Ada's text is "Support", but the result must have the spelling of
    // the command list.
    Expect(choice == "support", "to hear \"support\", not \"" + choice + '"');
    Tell("Reception recognises the word \"" + choice + "\".");
}

void ChooseByKey(Extension& ada, Extension& reception) {
    Say("Reception", reception, "To leave a message first, press seven.");
    // Zero stands for no key yet. It cannot be confused with the key 0, which arrives as the
    // character '0'.
    char key = 0;
    reception.OnDigitDetected = [&](TObject*, char digit, int) { key = digit; };
    Check(ada.GenerateDTMFDigits("7"));
    Await("a key", [&] { return key != 0; });
    reception.OnDigitDetected = nullptr;
    Expect(key == '7', "key 7");
    Tell("Ada presses 7, and Reception hears its tones.");
}

void TakeMessage(Extension& ada, Extension& reception, const Path& file) {
    Say("Reception", reception, "Please speak now.");
    bool silent = false;
    QXVoice recorder;
    recorder.SilenceDetection.Seconds = 2;
    recorder.SilenceDetection.Level = 500;
    recorder.SilenceDetection.Enabled = true;
    // The detector is set up and its handler attached before recording starts, so no report can be
    // missed.
    recorder.OnSilenceDetected = [&](TObject*) { silent = true; };
    Check(recorder.Rec(reception.WaveRecID, file.string()));
    Say("Ada", ada, "The engine has stopped at the eighth number. I will fax you my notes.");
    Await("silence after the message", [&] { return silent; });
    // Recording ends here, before DrawMessage opens the same file.
    recorder.RecStop();
}

void DrawMessage(const Path& file, const Path& picture) {
    QXWaveEditor editor;
    editor.SetSize(800, 200);
    editor.TimeFormat = TTimeFormat::MMSS;
    Check(editor.WaveLoad(file.string(), 100));
    // The bound is 64000, and a size of exactly that fails too.
    Expect(editor.WaveSize > 4 * 16000, "a message of some seconds");
    editor.Snapshot()->SaveToFile(picture.string());
    Tell("Reception records until there is silence: " + file.filename().string() + " (" +
         editor.PositionMaxAsTime.Get() + "), drawn in " + picture.filename().string() + ".");
}

void PutThrough(Extension& ada, Extension& reception) {
    // Grace's phone must exist before the transfer, or nobody could answer on 103.
    Extension grace(Grace, TMediaMode::mmVoice);
    std::string caller, passedOnBy;
    grace.OnCallerID = [&](TObject*, int, const WideString&, const WideString& name, int) {
        caller = name.ToAnsi();
    };
    grace.OnRedirectingID = [&](TObject*, int, const WideString& number, const WideString&, int) {
        passedOnBy = number.ToAnsi();
    };
    Say("Reception", reception, "Thank you. I am putting you through.");
    Check(reception.Transfer("103"));
    grace.AwaitState(csConnected);
    reception.AwaitState(csDisconnected);
    // After the transfer Ada is still connected. Grace must see Ada as the caller, not Reception,
    // whose number 102 appears as the redirecting one.
    Expect(ada.IsConnected && caller == "Ada Lovelace" && passedOnBy == "102", "the transfer");
    Tell("Grace answers on 103 and sees " + caller + ", passed on by " + passedOnBy + ".");

    ada.Finish();
    grace.AwaitState(csRemotePartyDisconnected);
    Tell("Ada hangs up.");
}

}  // namespace

Path CallTheOffice(const Path& folder) {
    Chapter("A call to the office (QXPhone, QXSpeak, QXListen, QXVoice, QXWaveEditor)");
    const Path message = folder / "message.wav";
    Extension ada(Ada, TMediaMode::mmVoice);
    Extension reception(Reception, TMediaMode::mmVoice);
    Connect(ada, reception);
    ChooseByVoice(ada, reception);
    ChooseByKey(ada, reception);
    TakeMessage(ada, reception, message);
    DrawMessage(message, folder / "message.bmp");
    PutThrough(ada, reception);
    // Only the recording's path is returned; the picture lies beside it in the same folder.
    return message;
}

}  // namespace tour
