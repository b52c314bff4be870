// Speaks and listens on the default sound card.

#include <marvix/speech/UnitQXListen.h>
#include <marvix/speech/UnitQXSpeak.h>

#include "CommandLine.h"

#include <iostream>
#include <stdexcept>

using namespace marvix;

namespace {

constexpr int DefaultSoundCard = -1;

/// The name of the device that -1 stands for. On a machine without a sound card that is the device
/// of a phone line, which has "Modem" in its name and carries nothing until there is a call.
std::string SoundCard(int error, const WideString& device, const std::string& doing) {
    Check(error);
    const std::string name = device.ToAnsi();
    if (UpperCase(name).find("MODEM") != std::string::npos) {
        throw std::runtime_error("There is no sound card to " + doing +
                                 " on: the default device is \"" + name + "\", a phone line's.");
    }
    return name;
}

void Say(const std::string& text) {
    QXSpeak speak;
    WideString device;
    const std::string card =
        SoundCard(speak.PlayGetDevName(DefaultSoundCard, device), device, "speak");
    Check(speak.Speak(DefaultSoundCard, text));
    std::cerr << "Speaking on the sound card \"" << card << "\"...\n";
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

    WideString device;
    const std::string card =
        SoundCard(listen.RecGetDevName(DefaultSoundCard, device), device, "listen");
    if (words.empty()) {
        Check(listen.DictationStart(DefaultSoundCard));
    } else {
        for (const std::string& word : words) listen.VoiceCmdList += WideString(word + "|");
        Check(listen.VoiceCommandStart(DefaultSoundCard, TVoiceCmdSource::vcVoiceCmdList));
    }
    std::cerr << "Listening on the sound card \"" << card << "\"...\n";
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
