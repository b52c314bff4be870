/*
 * Feeds recorded, spoken and generated sound to QXListen through a simulated sound card, and
 * checks results, states and return codes. Spoken makes a Speaker play a text and takes the sound
 * from card.played; Hear puts sound into card.microphone and runs the application until it has
 * been taken in, since results arrive as events during that run. The listener adds to results and
 * states until a test empties them, so loops over several sounds swap in an empty list each time.
 */
#include <marvix/drivers/flite/Flite.h>
#include <marvix/drivers/pocketsphinx/PocketSphinx.h>

#include <tests/speech/Speech.h>

#include <cstdlib>

namespace marvix::test {
namespace {

using enum TListeningState;

// The card is made with this one format, so what Spoken takes from it can go back into the
// microphone unconverted.
constexpr SampleFormat Microphone{11025, 1, 16};

class Listen : public VirtualTime {
protected:
    /// Lets the listener hear a sound, and the second after it.
    void Hear(const Bytes& sound) {
        card.microphone = sound;
        ASSERT_TRUE(Application.RunUntil([&] { return card.microphone.empty(); }, 60s));
        Application.RunFor(1s);
    }

    Bytes Spoken(const WideString& text) {
        card.played.clear();
        Speaker().Say(text);
        return card.played;
    }

    // Declared before the listener, so it outlives it: members are destroyed in reverse order.
    SoundCard card{"Headset", Microphone};
    Listener listener;
};

TEST_F(Listen, PeopleNamingCardsByAGrammarFile) {
    listener.VoiceCmdXMLFile = CardGrammarFile;
    ASSERT_EQ(listener.VoiceCommandStart(-1, vcVoiceCmdXMLFile), 0);
    EXPECT_EQ(listener.ListeningState, spsVoiceCommand);
    for (const auto& [recording, text] : CardPhrases) {
        Hear(Recording(recording, Microphone));
        EXPECT_THAT(std::exchange(listener.results, {}), ElementsAre(text));
    }
}

TEST_F(Listen, DigitsAndThenDictationFromPeopleWithoutAWordFromTheEngines) {
    testing::internal::CaptureStderr();
    listener.RecoDigitsMaxNum = 5;
    EXPECT_EQ(listener.RecoDigitsStart(0, DigitWords), 0);
    // None of the refused starts disturbs the digits already being listened for, which still
    // arrive as 29340, the five that RecoDigitsMaxNum allows.
    EXPECT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdList), 708);
    EXPECT_EQ(listener.RecoDigitsStart(0, "x;two"), 708);
    EXPECT_EQ(listener.DictationStart(0), 708);
    Hear(Recording("tidigits/dhd.2934z.raw", Microphone));

    listener.ListenStop();
    EXPECT_FALSE(card.inputOpen);
    EXPECT_EQ(listener.DictationStart(0), 0);
    EXPECT_EQ(listener.ListeningState, spsDictation);
    Hear(Recording("goforward.raw", Microphone));
    EXPECT_THAT(listener.results, ElementsAre("29340", "go forward ten meters"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Listen, CommandsKeepTheirSpellingAndOtherSpeechIsPassedOver) {
    const Bytes speech = Spoken("Marvix tools. What is the weather like? Cafe. Room forty two.");
    // The empty command between the bars does no harm, and results keep this spelling: "Room forty
    // two" comes back as Room 42.
    listener.VoiceCmdList = "Marvix TOOLS||café\r\nRoom 42|goodbye";
    ASSERT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdList), 0);
    Hear(speech);
    EXPECT_THAT(listener.results, ElementsAre("Marvix TOOLS", "café", "Room 42"));
}

TEST_F(Listen, OtherWordsAreNotTakenForDigits) {
    const Bytes speech = Spoken("Banana. Help. Seven. Good morning. Okay. Water. Operator.");
    ASSERT_EQ(listener.RecoDigitsStart(0, DigitWords), 0);
    Hear(speech);
    // A lone 7 falls short of the usual 10 digits, so it is given out only when RecoDigitsTimeOut,
    // 3 by default, has run out. The second that Hear waits is too short for that.
    Application.RunFor(4s);
    EXPECT_THAT(listener.results, ElementsAre("7"));
}

TEST_F(Listen, GrammarTextLeavesNoFileAndTouchesNoOther) {
    const Bytes speech = Spoken("Call Zoe.");
    const std::string bystander = folder.Write("we0.xml", "mine");
    // Points temporary files at the scratch folder, where one left behind, or one written over
    // we0.xml, would show.
    setenv("TMPDIR", folder.Path().c_str(), 1);
    listener.VoiceCmdXML = "<GRAMMAR>";
    EXPECT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdXML), 707);
    listener.VoiceCmdXML =
        "<?xml version='1.0' encoding='UTF-8'?><GRAMMAR><RULE NAME='call' TOPLEVEL='ACTIVE'>"
        "<O>please</O>call<L><P>Zoë</P><P>Martin</P></L></RULE></GRAMMAR>";
    {
        // Limits files to 10 bytes, too few for the grammar, and must end before the next start
        // can succeed.
        const FullDiskAt full(10);
        EXPECT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdXML), -1);
    }
    EXPECT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdXML), 0);
    unsetenv("TMPDIR");

    EXPECT_THAT(folder.Names(), ElementsAre("we0.xml"));
    EXPECT_EQ(ReadText(bystander), "mine");
    Hear(speech);
    EXPECT_THAT(listener.results, ElementsAre("call Zoë"));
}

TEST_F(Listen, ReportsLevelsAndWhatIsWrongWithTheSound) {
    const auto amplified = [&, speech = SamplesOf(Spoken("no"))](double gain) {
        Samples samples = speech;
        // Gain 20 can leave the 16-bit range, and converting such a value to a sample would be
        // undefined.
        for (auto& sample : samples) sample = std::clamp(sample * gain, -32768.0, 32767.0);
        return BytesOf(samples);
    };
    const std::pair<Bytes, Texts> cases[] = {
        {amplified(20), {"start", "3", "end"}},
        {amplified(0.03), {"start", "4", "end"}},
        {Bytes(Microphone.BytesIn(12s)), {"2"}},
    };
    std::vector<int> levels;
    listener.OnVUMeter = [&](TObject*, int level) { levels.push_back(level); };
    listener.EnableVUMeter = true;
    listener.VoiceCmdList = "yes|no";
    ASSERT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdList), 0);
    Application.RunFor(100ms);
    Hear(Tone(700, 300ms, Microphone, 0.25));
    EXPECT_THAT(std::exchange(listener.states, {}), ElementsAre("start", "1", "end"));
    EXPECT_THAT(listener.results, IsEmpty());
    for (const auto& [sound, states] : cases) {
        Hear(sound);
        EXPECT_EQ(std::exchange(listener.states, {}), states);
    }
    // Silence gives 0, the tone at 0.25 of full scale 25, and the clipped speech 100; other levels
    // may occur in between.
    EXPECT_THAT(levels, testing::IsSupersetOf({0, 25, 100}));
}

TEST_F(Listen, ResultMayRestartOrDestroyIt) {
    const Bytes speech = Spoken("one one one");
    auto listen = std::make_unique<QXListen>();
    Texts results;
    listen->OnRecognition = [&](TObject*, const WideString& result) {
        results.push_back(result.ToAnsi());
        // The second result destroys the object whose handler is running, so the handler leaves at
        // once.
        if (results.size() == 2) return listen.reset();
        listen->ListenStop();
        EXPECT_EQ(listen->RecoDigitsStart(0, "c; one|d;one"), 0);
    };
    listen->RecoDigitsMaxNum = 1;
    ASSERT_EQ(listen->RecoDigitsStart(0, "a;one|b;one"), 0);
    Hear(speech);
    EXPECT_THAT(results, ElementsAre("a"));
    Hear(speech);
    EXPECT_THAT(results, ElementsAre("a", "c"));
    EXPECT_FALSE(card.inputOpen);
}

TEST_F(Listen, DeviceThatIsBusyOrBreaks) {
    const Bytes speech = Spoken("yes");
    listener.VoiceCmdList = "yes|no";
    ASSERT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdList), 0);
    Listener rival;
    EXPECT_EQ(rival.RecoDigitsStart(0, DigitWords), 701);
    EXPECT_EQ(rival.ListeningState, spsIdle);

    card.microphone = speech;
    // Hear is not used, since its further second would pass before the failure. Here the device
    // fails as soon as the speech is taken in, and yes is still delivered.
    Application.RunUntil([&] { return card.microphone.empty(); });
    card.failure = MMSYSERR_NOTENABLED;
    Application.RunFor(1s);
    EXPECT_THAT(listener.results, ElementsAre("yes"));
    EXPECT_THAT(listener.states, ElementsAre("start", "end", "2"));

    EXPECT_EQ(rival.RecoDigitsStart(0, DigitWords), 702);
    card.failure = MMSYSERR_NOERROR;
    // This start could not return 0 had the broken listener kept the device.
    EXPECT_EQ(rival.RecoDigitsStart(0, DigitWords), 0);
}

TEST_F(Listen, RefusesWhatIsWrong) {
    MessageBoxes boxes;
    listener.RecoDigitsMaxNum = 41;
    listener.RecoDigitsTimeOut = 16;
    EXPECT_THAT(
        boxes.texts,
        ElementsAre("RecoDigitsMaxNum property must be set to a value ranging from 1 to 40",
                    "RecoDigitsTimeOut property must be set to a value ranging from 0 to 15"));
    EXPECT_EQ(listener.RecoDigitsMaxNum, 10);
    EXPECT_EQ(listener.RecoDigitsTimeOut, 3);

    EXPECT_EQ(listener.DictationStart(listener.RecNumberOfDevs), 703);
    EXPECT_EQ(listener.RecoDigitsStart(0, "1;"), -10);
    EXPECT_EQ(listener.ListenConfigDialog(0, "", TTypeOfDlg::tdMicTraining), 706);
    for (const char* const list : {"", "| |", "yes|да", "yes|..."}) {
        listener.VoiceCmdList = list;
        EXPECT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdList), 707) << list;
    }
    // The ending is checked before the file is looked for, and its case is ignored: a.txt gives
    // 709, while missing.Xml gets as far as -97.
    const std::pair<std::string, int> files[] = {
        {"", 707}, {"a.txt", 709}, {folder / "missing.Xml", -97}, {folder.Write("b.xml", ""), 707}};
    for (const auto& [name, code] : files) {
        listener.VoiceCmdXMLFile = name;
        EXPECT_EQ(listener.VoiceCommandStart(0, vcVoiceCmdXMLFile), code) << name;
    }
    EXPECT_EQ(listener.ListeningState, spsIdle);
}

TEST_F(Listen, WithoutAModelThereIsNoRecogniserUntilOneIsInstalled) {
    // This source refers to the test's own folder, so it has to be replaced before the test ends;
    // the second Install does that. The listener made earlier sees both changes.
    SpRecognizers().Install([&] { return PocketSphinxRecognizers({}, folder.Path()); });
    WideString name;
    EXPECT_EQ(listener.NumberOfRecognizers, 0);
    EXPECT_EQ(listener.DictationStart(0), 705);
    EXPECT_EQ(listener.GetRecognizerName(0, name), -10);

    SpRecognizers().Install([] { return PocketSphinxRecognizers(FlitePronunciation); });
    EXPECT_EQ(listener.GetRecognizerName(0, name), 0);
    EXPECT_EQ(name, "PocketSphinx (US English)");
}

}  // namespace
}  // namespace marvix::test
