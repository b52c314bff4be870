/*
 * Plays texts through QXSpeak on simulated sound cards and compares the sound, the events and the
 * return codes. SoundOf speaks one text to its end and hands back the samples, so two ways of
 * asking for the same speech can be compared sample by sample. Tests of timing and interruption
 * call Speak directly, which only queues the text, and then run the application or wait with
 * SpeakWaitUntilDone. Events reach the handler during such a run, and a handler may itself pause,
 * stop or destroy the speaker.
 */
#include <marvix/drivers/flite/Flite.h>
#include <marvix/platform/loop/Waits.h>
#include <marvix/platform/speech/Script.h>

#include <tests/speech/Speech.h>

#include <set>

namespace marvix::test {
namespace {

using enum TSpeakState;
using enum TTypeOfDlg;

constexpr int QuickVoice = 3;

class Speak : public VirtualTime {
protected:
    Speak() { speaker.VoiceID = QuickVoice; }

    Samples SoundOf(const WideString& text) {
        card.played.clear();
        speaker.Say(text);
        return SamplesOf(card.played);
    }

    // Right only for this card's format: 16,000 samples of 2 bytes make 32,000 bytes a second.
    [[nodiscard]] double SecondsPlayed() const { return card.played.size() / 32000.0; }

    SoundCard card{"Speakers", SampleFormat{16000, 1, 16}};
    Speaker speaker;
    bool aborted = false;
};

TEST_F(Speak, EachVoiceHasItsOwnNameAndAlwaysSoundsTheSame) {
    std::set<std::u16string> names;
    std::set<Samples> sounds;
    // Ten sounds go into the set and five must remain: repeats of a voice fall together, different
    // voices do not.
    for (speaker.VoiceID = 0; speaker.VoiceID < speaker.NumberOfVoices; ++speaker.VoiceID) {
        WideString name;
        EXPECT_EQ(speaker.GetVoiceName(speaker.VoiceID, name), 0);
        names.insert(name);
        sounds.insert(SoundOf("six"));
        sounds.insert(SoundOf("six"));
    }
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(sounds.size(), 5);
}

TEST_F(Speak, AwkwardTextsDrawNoComplaintFromTheEngine) {
    testing::internal::CaptureStderr();
    for (const char* const text : {"uwma", "...", "да 你好 \xFF\x01"}) speaker.Say(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Speak, PropertiesAndTagsChangeTheSoundAlike) {
    const Samples usual = SoundOf("good morning to you");
    speaker.Rate = -10;
    speaker.Volume = 50;
    const Samples slowAndSoft = SoundOf("good morning to you");
    EXPECT_NEAR(1.0 * slowAndSoft.size() / usual.size(), 2.8, 0.3);
    EXPECT_NEAR(1.0 * std::ranges::max(slowAndSoft) / std::ranges::max(usual), 0.5, 0.1);

    speaker.Rate = 0;
    speaker.Volume = 100;
    const Samples spelt = SoundOf("C A B dash 4 2");
    const Samples named = SoundOf("it's red comma green period");
    speaker.TextIsXML = true;
    // The inner speed adds to the outer one, and -4 with -9 is held at -10, the Rate used above.
    // In the second case the speed ends with x, so the text after it sounds as usual.
    const std::pair<const char*, const Samples&> cases[] = {
        {"<RATE absspeed='-4'><rate speed='-9'/><volume level='50'>good morning to "
         "you</volume></RATE>",
         slowAndSoft},
        {"<x><rate speed='9'/></x>good <emph>morning</emph><lang/>to you", usual},
        {"<spell>cab-42</spell>", spelt},
    };
    for (const auto& [xml, sound] : cases) EXPECT_TRUE(SoundOf(xml) == sound) << xml;
    speaker.SpeakPunctuation = true;
    EXPECT_TRUE(SoundOf("it’s réd, green.") == named);
}

TEST_F(Speak, BookmarksComeWhenTheSoundReachesThem) {
    std::vector<double> times;
    // The earlier handler is copied and called first, so events and times grow in step and
    // times[1] belongs to the first bookmark.
    speaker.OnSpeakState = [&, note = speaker.OnSpeakState](TObject* sender, auto state,
                                                            auto& name) {
        note(sender, state, name);
        times.push_back(SecondsPlayed());
    };
    speaker.TextIsXML = true;
    speaker.Say("Hello<bookmark mark='één'/><silence msec='2000'/><bookmark mark='2'/>world");
    ASSERT_THAT(speaker.events, ElementsAre("start", "één", "2", "end"));
    EXPECT_NEAR(times[1], 0.5, 0.2);
    EXPECT_NEAR(times[2] - times[1], 2, 0.03);
    EXPECT_EQ(times[3], SecondsPlayed());
    EXPECT_EQ(speaker.SpeakState(), 0);
    EXPECT_FALSE(card.outputOpen);
}

TEST_F(Speak, TextsQueueWithTheirOwnSettingsAndNeedNoPump) {
    SoundCard other("Headset");
    Speaker both;
    ASSERT_EQ(both.Speak(0, "One. Two."), 0);
    ASSERT_EQ(both.Speak(0, ""), 0);
    // Set after two texts are queued for device 0, so it silences only the third.
    both.Volume = 0;
    ASSERT_EQ(both.Speak(1, "Three."), 0);
    // The sound has to flow through the sleep without a message pump; the events are looked at
    // only after ProcessMessages below.
    Sleep(10s);
    EXPECT_THAT(WithoutSilence(SamplesOf(card.played)), Not(IsEmpty()));
    EXPECT_EQ(card.gaps, 0);
    EXPECT_THAT(other.played, Not(IsEmpty()));
    EXPECT_LE(std::ranges::max(SamplesOf(other.played)), 1);
    EXPECT_EQ(other.outputFormat, (SampleFormat{22050, 2, 16}));

    Application.ProcessMessages();
    EXPECT_THAT(both.events, ElementsAre("start", "end", "start", "end", "start", "end"));
}

TEST_F(Speak, PauseHoldsTheSoundAndLosesNone) {
    // A pause with nothing to say must not hold up the next text.
    EXPECT_EQ(speaker.SpeakPause(), 0);
    const Samples whole = SoundOf("One sentence. And another.");
    card.played.clear();
    speaker.events.clear();

    ASSERT_EQ(speaker.Speak(0, "One sentence. And another."), 0);
    Application.RunFor(300ms);
    EXPECT_EQ(speaker.SpeakPause(), 0);
    // Runs out of time, which gives false but leaves aborted false. Five seconds pass while only
    // 0.3 have been played.
    EXPECT_FALSE(speaker.SpeakWaitUntilDone(5000, aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(speaker.SpeakState(), 2);
    EXPECT_NEAR(SecondsPlayed(), 0.3, 0.03);

    EXPECT_EQ(speaker.SpeakContinue(), 0);
    EXPECT_TRUE(speaker.SpeakWaitUntilDone(-1, aborted));
    EXPECT_THAT(speaker.events, ElementsAre("start", "paused", "resumed", "end"));
    EXPECT_TRUE(SamplesOf(card.played) == whole);
}

TEST_F(Speak, AnyEventMayStopRestartOrDestroyIt) {
    for (const TSpeakState trigger : {spsSpeakStart, spsBookmark, spsSpeakPaused, spsSpeakEnd}) {
        for (const bool destroy : {false, true}) {
            auto speak = std::make_unique<QXSpeak>();
            speak->VoiceID = QuickVoice;
            speak->TextIsXML = true;
            bool triggered = false;
            std::vector<TSpeakState> afterwards;
            speak->OnSpeakState = [&](TObject*, TSpeakState state, const WideString&) {
                if (triggered) return afterwards.push_back(state);
                // Nothing else pauses the speech, so for this trigger the first bookmark does.
                if (state == spsBookmark && trigger == spsSpeakPaused) {
                    EXPECT_EQ(speak->SpeakPause(), 0);
                }
                if (state != trigger) return;
                triggered = true;
                // The object that owns this handler is gone after the reset, so the handler must
                // leave at once.
                if (destroy) return speak.reset();
                speak->SpeakStop();
                EXPECT_EQ(speak->Speak(0, "again"), 0);
            };
            ASSERT_EQ(speak->Speak(0, "a <bookmark mark='1'/><bookmark mark='2'/> b"), 0);
            // Keeps something in the queue to abort, even when the trigger is the end of the first
            // text.
            ASSERT_EQ(speak->Speak(0, "never"), 0);
            EXPECT_FALSE(speak->SpeakWaitUntilDone(-1, aborted));
            EXPECT_TRUE(aborted);
            Application.RunFor(5s);
            EXPECT_EQ(afterwards,
                      (destroy ? decltype(afterwards){} : std::vector{spsSpeakStart, spsSpeakEnd}));
            EXPECT_FALSE(card.outputOpen);
        }
    }
}

TEST_F(Speak, StoppingAfterTheLastWordAbortsNothing) {
    speaker.OnSpeakState = [&](TObject*, TSpeakState state, const WideString&) {
        // Nothing is left to stop here, so the wait still counts as finished and not as aborted.
        if (state == spsSpeakEnd) speaker.SpeakStop();
    };
    ASSERT_EQ(speaker.Speak(0, "done"), 0);
    EXPECT_TRUE(speaker.SpeakWaitUntilDone(-1, aborted));
    EXPECT_FALSE(aborted);
}

TEST_F(Speak, RefusesWhatIsWrongAndWorksAfterwards) {
    MessageBoxes boxes;
    speaker.Rate = 11;
    speaker.Volume = -1;
    EXPECT_THAT(boxes.texts, ElementsAre("Invalid Value. Valid values range from -10 to 10.",
                                         "Invalid Value. Valid values range from 0 to 100."));
    EXPECT_EQ(speaker.Rate, 0);
    EXPECT_EQ(speaker.Volume, 100);

    EXPECT_EQ(speaker.Speak(-2, "a"), 703);
    EXPECT_EQ(speaker.Speak(speaker.PlayNumberOfDevs, "a"), 703);
    speaker.TextIsXML = true;
    EXPECT_EQ(speaker.Speak(0, "<spell>a"), 707);

    Speaker rival;
    WideString name = "old";
    rival.VoiceID = rival.NumberOfVoices;
    // The voice is checked before the device: both are wrong here, and 704 is returned rather than
    // 703.
    EXPECT_EQ(rival.Speak(-2, "a"), 704);
    EXPECT_EQ(rival.GetVoiceName(rival.VoiceID, name), -10);
    EXPECT_EQ(name, "");
    rival.VoiceID = QuickVoice;
    ASSERT_EQ(rival.Speak(-1, "A text that is cut short."), 0);
    EXPECT_EQ(speaker.Speak(0, "a"), 701);

    const TimePoint start = Clock::now();
    EXPECT_FALSE(rival.SpeakWaitUntilDone(0, aborted));
    EXPECT_EQ(Clock::now() - start, 10ms);
    card.failure = MMSYSERR_NODRIVER;
    // A broken device ends the text as if it were done, with an end event and true.
    EXPECT_TRUE(rival.SpeakWaitUntilDone(500, aborted));
    EXPECT_THAT(rival.events, ElementsAre("start", "end"));
    EXPECT_EQ(speaker.Speak(0, "a"), -1);

    card.failure = MMSYSERR_NOERROR;
    EXPECT_THAT(SoundOf("a"), Not(IsEmpty()));
}

// An engine without sound that logs the dialogs it is asked for, supports each one but MicTraining
// and returns result from both calls.
struct VoiceWithDialogs : VoiceEngine {
    WideString Name() const override { return {}; }
    int SampleRate() const override { return 8000; }
    MonoSamples Say(std::string_view, const Diction&) override { return {}; }

    HRESULT IsUISupported(std::string_view dialog, bool& supported) override {
        calls.emplace_back(dialog);
        supported = dialog != "MicTraining";
        return result;
    }
    HRESULT DisplayUI(HWND, const WideString& title, std::string_view dialog) override {
        // Replaces the log that IsUISupported adds to, so that after a dialog it holds just the
        // title and the name.
        calls = {title.ToAnsi(), std::string(dialog)};
        return result;
    }

    Texts calls;
    HRESULT result = S_OK;
};

TEST_F(Speak, DialogsOfAnEngineThatHasThem) {
    const auto engine = std::make_shared<VoiceWithDialogs>();
    SpVoices().Install([=] { return SpObjectTokens<VoiceEngine>{engine, FliteVoices()[0]}; });
    // Puts the usual voices back however the test is left, since other tests speak with them.
    const Finally restore([] { SpVoices().Install(FliteVoices); });

    bool supported = true;
    // The fixture's voice 3 does not exist among the two installed here, so this fails and also
    // sets supported to false.
    EXPECT_EQ(speaker.IsSpeakConfigDialogSupported(tdAudioVolume, supported), 704);
    EXPECT_FALSE(supported);
    speaker.VoiceID = 1;
    EXPECT_EQ(speaker.SpeakConfigDialog(0, "", tdAudioVolume), 706);

    speaker.VoiceID = 0;
    engine->result = E_OUTOFMEMORY;
    EXPECT_EQ(speaker.SpeakConfigDialog(0, "", tdAudioVolume), -50);
    engine->result = S_OK;
    // The six calls counted below are then those of the two refused dialogs alone.
    engine->calls.clear();
    EXPECT_EQ(speaker.SpeakConfigDialog(0, "", tdMicTraining), 706);
    EXPECT_EQ(speaker.SpeakConfigDialog(0, "", tdAddRemoveWord), 706);
    EXPECT_EQ(engine->calls.size(), 6);
    EXPECT_EQ(speaker.SpeakConfigDialog(0, "Title", tdUserTraining), 0);
    EXPECT_THAT(engine->calls, ElementsAre("Title", "UserTraining"));
    engine->result = E_OUTOFMEMORY;
    EXPECT_EQ(speaker.SpeakConfigDialog(0, "", tdUserTraining), -1);
}

TEST(Sentences, EndWhereASpeakerWouldAndAreNeverLong) {
    const std::string run(60, 'a');
    // Abbreviations, initials and decimal points end nothing, and closing quotes and spaces stay
    // with the sentence. A text that runs too long is cut after a comma, failing that after a
    // space, and failing both after 20 characters, as with the 500 digits. The short second text
    // is not cut at its comma.
    const std::pair<std::string, std::string> cases[] = {
        {"Dr. J. Smith paid 3.50 (\"really?\") Then", "Dr. J. Smith paid 3.50 (\"really?\") "},
        {"Yes, it is all ", "Yes, it is all "},
        {"Well, " + run + " " + run, "Well, "},
        {run + " " + run, run + " "},
        {std::string(500, '7'), std::string(20, '7')},
    };
    for (const auto& [text, first] : cases) EXPECT_EQ(FirstSentence(text, {}).text, first);
}

}  // namespace
}  // namespace marvix::test
