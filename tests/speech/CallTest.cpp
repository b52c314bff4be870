/*
 * Sends synthetic speech, recordings and key tones through a phone call and checks what the
 * recognizer at the other end makes of them. Alice's playback device carries the sound into the
 * call, and the listener is started on Bob's recording device. Results pile up in the listener, so
 * a test that checks several phrases takes them out after each one. Recognition goes on only while
 * the loop runs.
 */
#include <marvix/platform/wave/Wave.h>

#include <tests/speech/Speech.h>
#include <tests/support/Parties.h>

namespace marvix::test {
namespace {

/// Alice speaks, and Bob listens.
class OnACall : public Parties {
protected:
    void SetUp() override { Connect(alice, bob); }

    void Say(const WideString& text) {
        speaker.Say(text, alice.PlayID());
        Application.RunFor(600ms);
    }

    void Play(const std::string& recording) {
        // The wave header points into these samples, so they must live until playback is over.
        Bytes samples = Recording(recording, TelephoneFormat);
        WAVEHDR block{samples};
        HWAVEOUT line;
        ASSERT_EQ(waveOutOpen(&line, alice.PlayID(), FormatRecord(TelephoneFormat), 0, 0), 0);
        ASSERT_EQ(waveOutWrite(line, block), 0);
        // waveOutWrite returns before the sound has been played. The loop therefore runs for the
        // length of the recording and one second more: three seconds of samples take four.
        Application.RunFor(Duration(1s) * samples.size() / TelephoneFormat.BytesIn(1s) + 1s);
    }

    Speaker speaker;
    Listener listener;
};

TEST_F(OnACall, DigitsComeAtTheMaximumAndAfterTheTimeOut) {
    listener.RecoDigitsMaxNum = 4;
    listener.RecoDigitsTimeOut = 2;
    listener.RecoDigitsResultSeparator = "-";
    ASSERT_EQ(listener.RecoDigitsStart(bob.RecID(), DigitWords), 0);
    // The separator is taken when recognition starts, so this change has no effect on the results
    // below.
    listener.RecoDigitsResultSeparator = "too late";

    Say("Six. Zero. Oh. Seven. 9 1 3");
    // Four digits reach the maximum and are delivered at once, with "Oh" counted as a zero. The 9,
    // 1 and 3 stay pending until two seconds have passed without another digit.
    EXPECT_THAT(listener.results, ElementsAre("6-0-0-7"));
    const TimePoint heard = Clock::now();
    ASSERT_TRUE(Application.RunUntil([&] { return listener.results.size() == 2; }, 10s));
    EXPECT_NEAR((Clock::now() - heard) / 1.0s, 2, 0.4);

    Say("Two.");
    // Stopping discards the pending 2, which never appears in the results.
    listener.ListenStop();
    // With a time-out of 0 a lone digit is not delivered, even after 20 seconds, because the
    // maximum is still four.
    listener.RecoDigitsTimeOut = 0;
    ASSERT_EQ(listener.RecoDigitsStart(bob.RecID(), DigitWords), 0);
    Say("Five.");
    Application.RunFor(20s);
    EXPECT_THAT(listener.results, ElementsAre("6-0-0-7", "9-1-3"));
}

TEST_F(OnACall, EveryVoiceIsUnderstoodOnANoisyLineAndKeysAreNot) {
    exchange->SetFaults(bob.line, {.noiseDbm0 = -45});
    listener.VoiceCmdList = "Sales|Support|Opening hours|Operator|Goodbye";
    ASSERT_EQ(listener.VoiceCommandStart(bob.RecID(), vcVoiceCmdList), 0);
    Application.RunFor(1s);
    // Steps the speaker's own VoiceID, so each round speaks with the next voice.
    for (; speaker.VoiceID < speaker.NumberOfVoices; ++speaker.VoiceID) {
        Say("Opening hours. Sales.");
        EXPECT_THAT(std::exchange(listener.results, {}), ElementsAre("Opening hours", "Sales"))
            << speaker.VoiceID;
    }
    ASSERT_EQ(alice.GenerateDTMFDigits("159#"), 0);
    Application.RunFor(3s);
    EXPECT_THAT(listener.states, Contains("1"));
    EXPECT_THAT(listener.results, IsEmpty());
}

TEST_F(OnACall, PeopleAreUnderstoodByGrammarAndByDictation) {
    listener.VoiceCmdXMLFile = CardGrammarFile;
    ASSERT_EQ(listener.VoiceCommandStart(bob.RecID(), vcVoiceCmdXMLFile), 0);
    for (const auto& [recording, text] : CardPhrases) {
        Play(recording);
        EXPECT_THAT(std::exchange(listener.results, {}), ElementsAre(text));
    }
    // The same listener now changes from the grammar to free dictation.
    listener.ListenStop();
    ASSERT_EQ(listener.DictationStart(bob.RecID()), 0);
    Play("goforward.raw");
    EXPECT_THAT(listener.results, ElementsAre("go forward ten meters"));
}

TEST_F(OnACall, HangingUpInMidSentenceHoldsNobodyUp) {
    ASSERT_EQ(listener.RecoDigitsStart(bob.RecID(), DigitWords), 0);
    // Speak returns while the sentence is still being spoken, which lets the test hang up one
    // second into it.
    ASSERT_EQ(speaker.Speak(alice.PlayID(), "One two three four five six. Seven."), 0);
    Application.RunFor(1s);
    ASSERT_EQ(bob.Hangup(), 0);
    Application.RunFor(10s);
    // The speaker still reports its end although the call is gone.
    EXPECT_THAT(speaker.events, ElementsAre("start", "end"));
    EXPECT_THAT(listener.states, Contains("end"));

    listener.ListenStop();
    listener.results.clear();
    Connect(alice, bob);
    // A maximum of one delivers the digit at once, so no time-out has to pass.
    listener.RecoDigitsMaxNum = 1;
    ASSERT_EQ(listener.RecoDigitsStart(bob.RecID(), DigitWords), 0);
    Say("Eight.");
    EXPECT_THAT(listener.results, ElementsAre("8"));
}

}  // namespace
}  // namespace marvix::test
