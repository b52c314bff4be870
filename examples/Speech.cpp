// Speaks and listens on the default sound card.

#include <marvix/speech/UnitQXListen.h>
#include <marvix/speech/UnitQXSpeak.h>

#include "CommandLine.h"

#include <iostream>

using namespace marvix;

namespace {

constexpr int DefaultSoundCard = -1;

void Say(const std::string& text) {
    QXSpeak speak;
    Check(speak.Speak(DefaultSoundCard, text));
    bool aborted = false;
    speak.SpeakWaitUntilDone(-1, aborted);
}

void Listen(const std::vector<std::string>& words) {
    QXListen listen;
    listen.OnRecognition = [&](TObject*, const WideString& result) {
        std::cout << result << '\n';
        listen.ListenStop();
        Application.Terminate();
    };

    if (words.empty()) {
        Check(listen.DictationStart(DefaultSoundCard));
    } else {
        for (const std::string& word : words) listen.VoiceCmdList += WideString(word + "|");
        Check(listen.VoiceCommandStart(DefaultSoundCard, TVoiceCmdSource::vcVoiceCmdList));
    }
    std::cerr << "Listening...\n";
    Application.Run();
}

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    std::vector<std::string> words;

    Command program("Speaks and listens on the default sound card.");
    program.Subcommand("say", "Speak a text").Argument("TEXT", text, "What to say").Does([&] {
        Say(text);
    });
    program.Subcommand("listen", "Print the first thing that is recognised")
        .Arguments("WORD", words, "The words or phrases to listen for; without any, dictation",
                   false)
        .Does([&] { Listen(words); });
    return program.Run(argc, argv);
}
