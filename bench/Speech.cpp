#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>
#include <marvix/speech/UnitQXListen.h>
#include <marvix/speech/UnitQXSpeak.h>

#include <bench/Figures.h>
#include <tests/support/Require.h>
#include <tests/support/SoundCard.h>

namespace marvix {
namespace {

using marvix::test::Check;

constexpr int WideBandVoices = 4;
constexpr const char* Digits[] = {"zero", "one", "two",   "three", "four",
                                  "five", "six", "seven", "eight", "nine"};
constexpr const char* OtherSpeech[] = {"yes", "sorry", "Friday", "operator", "hold on", "I forget"};

struct Call {
    Call() {
        callee.OnCallState = [this](TObject*, TCallState state, int, int, int) {
            if (state == TCallState::csRing) Check(callee.Answer(0));
        };
        Check(caller.LineActive(0, true));
        Check(callee.LineActive(1, true));
        Check(caller.DialNumber(Exchange::NumberOf(1), 0));
        Application.RunFor(15s);
    }

    QXPhone caller;
    QXPhone callee;
};

void DigitsOverACall(const std::string& line, const LineFaults& faults, const std::string& goal) {
    const VirtualClock clock;
    UseExchange()->SetFaults(1, faults);
    Call call;

    QXListen listen;
    std::vector<WideString> heard;
    listen.OnRecognition = [&](TObject*, const WideString& word) { heard.push_back(word); };
    for (const WideString digit : Digits) listen.VoiceCmdList += digit + "|";
    Check(listen.VoiceCommandStart(call.callee.WaveRecID, TVoiceCmdSource::vcVoiceCmdList));

    QXSpeak speak;
    int said = 0;
    int understood = 0;
    int others = 0;
    int mistaken = 0;
    for (; speak.VoiceID < WideBandVoices; ++speak.VoiceID) {
        for (const int rate : {-2, 0, 2}) {
            speak.Rate = rate;
            for (const char* const digit : Digits) {
                Check(speak.Speak(call.caller.WavePlayID, digit));
                Application.RunFor(2s);
                ++said;
                understood += std::exchange(heard, {}) == std::vector<WideString>{digit};
            }
            for (const char* const other : OtherSpeech) {
                Check(speak.Speak(call.caller.WavePlayID, other));
                Application.RunFor(2s);
                ++others;
                mistaken += !std::exchange(heard, {}).empty();
            }
        }
    }
    bench::Report("digits understood over " + line, 100.0 * understood / said, "%", goal);
    bench::Report("other speech taken for digits", 100.0 * mistaken / others, "%", "none");
}

void FirstSound() {
    test::SoundCard card;
    WideString endlessSentence;
    while (endlessSentence.size() < 1'000'000) endlessSentence += u"and the story went on and on ";

    double slowest = 0;
    for (QXSpeak speak; speak.VoiceID < speak.NumberOfVoices; ++speak.VoiceID) {
        slowest = std::max(slowest, bench::BestSeconds(3, [&] {
                               card.played.clear();
                               Check(speak.Speak(0, endlessSentence));
                               Application.RunUntil([&] { return !card.played.empty(); });
                               speak.SpeakStop();
                           }));
    }
    bench::Report("first sound of a million characters, slowest voice", 1000 * slowest, "ms",
                  "200 at most");
}

}  // namespace
}  // namespace marvix

int main() {
    marvix::DigitsOverACall("a call", {}, "95 at least");
    marvix::DigitsOverACall("a noisy call", {.noiseDbm0 = -40}, "none");
    marvix::FirstSound();
}
