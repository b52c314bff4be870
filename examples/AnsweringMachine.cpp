// Takes one call: plays a greeting, then records a message until silence or hang-up.

#include <marvix/phone/UnitQXPhone.h>
#include <marvix/voice/UnitQXVoice.h>

#include "CommandLine.h"

#include <iostream>

using namespace marvix;

namespace {

void Print(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

class AnsweringMachine {
public:
    AnsweringMachine() {
        FPhone.OnLineState = [this](TObject*, TLineState state, int param) {
            if (state == TLineState::lsError) FError = param;
            if (state == TLineState::lsDeactivated) FError = errors::LineUnavailable;
        };
        FPhone.OnCallState = [this](TObject*, TCallState state, int param, int, int) {
            if (state == TCallState::csError) FError = param;
            // The caller's number comes between the first two rings.
            if (state == TCallState::csRing && ++FRings == 2) FError = FPhone.Answer(0);
            if (state == TCallState::csOfferedCallDropped || state == TCallState::csDisconnected) {
                FRings = 0;
            }
        };
        FPhone.OnCallerID = [](TObject*, int error, const WideString& number,
                               const WideString& name, int) {
            if (error == 0) Print("Call from " + AnsiString(Trim((number + " " + name).ToAnsi())));
        };
        FPhone.OnDigitDetected = [](TObject*, char digit, int) {
            Print(std::string("Key ") + digit);
        };
        FVoice.OnSoundState = [this](TObject*, TSoundState state, int, int error) {
            if (state == TSoundState::ssError) FError = error;
        };
        FVoice.OnSilenceDetected = [this](TObject*) { FSilent = true; };
        FVoice.SilenceDetection.Enabled = true;
    }

    void TakeCall(const std::string& greeting, const std::string& message) {
        int size = 0, rate = 0, bits = 0, channels = 0;
        Check(FVoice.ValidateFile(greeting, size, rate, bits, channels));
        Check(FPhone.LineActive(0, true));
        if (FPhone.WavePlayID < 0) Check(errors::MediaModeUnsupported);

        Print("Waiting for a call");
        Await([this] { return FPhone.IsConnected.Get(); });
        Print("Playing the greeting");
        Check(FVoice.Play(FPhone.WavePlayID, greeting, 0, -1));
        Await(
            [this] { return !FPhone.IsConnected || FVoice.PlayingState == TPlayingState::psIdle; });
        FVoice.PlayStop();

        if (FPhone.IsConnected) {
            Print("Recording");
            Check(FVoice.Rec(FPhone.WaveRecID, message));
            Await([this] { return !FPhone.IsConnected || FSilent; });
            FVoice.RecStop();
            Print("Saved " + message);
        }
        if (FPhone.IsConnected) Check(FPhone.Hangup());
        Await([this] { return FPhone.NumberOfActiveCalls == 0; });
    }

private:
    void Await(const std::function<bool()>& done) {
        Application.RunUntil([&] { return FError != 0 || done(); });
        Check(FError);
    }

    int FError = 0;
    int FRings = 0;
    bool FSilent = false;
    QXPhone FPhone;
    QXVoice FVoice;
};

}  // namespace

int main(int argc, char** argv) {
    std::string greeting;
    std::string message;
    return Command("Answers one call on line 0, at the second ring, and takes a message.")
        .Argument("GREETING", greeting, "the WAVE file to play")
        .Argument("MESSAGE", message, "the WAVE file to record")
        .Does([&] { AnsweringMachine().TakeCall(greeting, message); })
        .Run(argc, argv);
}
