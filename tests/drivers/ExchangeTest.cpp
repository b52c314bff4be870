// What the exchange's calls carry. How they are made and ended is told in the phone's tests.

#include <marvix/voice/UnitQXVoice.h>

#include <tests/peers/FaxTerminal.h>
#include <tests/support/Parties.h>
#include <tests/support/Process.h>
#include <tests/support/SoundCard.h>

namespace marvix::test {
namespace {

using enum TCallState;

class Sounds : public Parties {
protected:
    /// From now on the party hums a note of its own.
    void Hum(Party& party) {
        const Bytes image = WaveImage(Tone(NoteOf(party), 1s, {}, 0.2));
        QXVoice& voice = voices[party.line];
        voice.AutoRepeat = true;
        ASSERT_EQ(voice.Play(party.WavePlayID, folder.Write(party.number, image), 0, -1), 0);
    }

    /// The numbers of those whose notes reach the party.
    std::vector<AnsiString> HeardBy(Party& party) {
        QXVoice& voice = voices[party.line];
        EXPECT_EQ(voice.Rec(party.WaveRecID, folder / "heard.wav"), 0);
        Application.RunFor(1s);
        voice.RecStop();
        const Samples heard = SamplesOf(WaveSamples(ReadBytes(folder / "heard.wav")));
        std::vector<AnsiString> numbers;
        for (const Party* other : {&alice, &bob, &carol}) {
            if (ToneShare(heard, NoteOf(*other)) > 0.2) numbers.push_back(other->number);
        }
        return numbers;
    }

    static double NoteOf(const Party& party) { return 1000 + 300 * party.line; }

    QXVoice voices[3];
};

TEST_F(Sounds, FollowTheCallThroughHoldAndConference) {
    Connect(alice, bob);
    carol.Open();
    carol.answers = true;
    for (Party* party : {&alice, &bob, &carol}) Hum(*party);
    EXPECT_THAT(HeardBy(bob), ElementsAre("101"));

    ASSERT_EQ(alice.ConsultCallDialNumber(TConsultCallMode::ccmConference, carol.number), 0);
    Settle();
    EXPECT_THAT(HeardBy(alice), ElementsAre("103"));
    EXPECT_THAT(HeardBy(bob), IsEmpty());

    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    Settle();
    EXPECT_THAT(HeardBy(alice), ElementsAre("102", "103"));
    EXPECT_THAT(HeardBy(bob), ElementsAre("101", "103"));
    EXPECT_THAT(HeardBy(carol), ElementsAre("101", "102"));
}

TEST_F(Sounds, StopOnHoldAndGoWithATransfer) {
    Connect(alice, bob);
    carol.Open();
    carol.answers = true;
    for (Party* party : {&alice, &bob, &carol}) Hum(*party);

    ASSERT_EQ(bob.Hold(), 0);
    Settle();
    EXPECT_THAT(HeardBy(alice), IsEmpty());
    EXPECT_THAT(HeardBy(bob), IsEmpty());

    ASSERT_EQ(bob.Transfer(carol.number), 0);
    Settle();
    EXPECT_THAT(HeardBy(alice), ElementsAre("103"));
    EXPECT_THAT(HeardBy(bob), IsEmpty());
}

TEST_F(Sounds, DigitsAreFoundInThemWhoeverMadeThem) {
    Connect(alice, bob);
    std::string digits;
    bob.OnDigitDetected = [&](TObject*, char digit, int) { digits += digit; };

    ASSERT_EQ(alice.GenerateDTMFDigits("1100,*#ABCD"), 0);
    Application.RunFor(5s);
    EXPECT_EQ(digits, "1100*#ABCD");
    EXPECT_NE(alice.GenerateDTMFDigits("12x"), 0);

    OutputOf({"sox", "-n", "-r8000", "-b16", "-c1", folder / "five.wav", "synth", "0.1", "sine",
              "770", "sine", "1336", "remix", "1v0.2,2v0.2"});
    ASSERT_EQ(voices[0].Play(alice.WavePlayID, folder / "five.wav", 0, -1), 0);
    Settle();
    EXPECT_EQ(digits, "1100*#ABCD5");
}

TEST_F(Sounds, AMonitoredToneMustHaveItsPitchAndLength) {
    Connect(alice, bob);
    int reports = 0;
    bob.OnToneDetected = [&](TObject*, int refNum, int) { reports += refNum == 7; };
    ASSERT_EQ(bob.MonitorTones(7, 500, 1400, 0, 0), 0);

    struct Case {
        double hertz;
        Duration length;
        int reports;
    };
    for (const Case& tone : {Case{1400, 300ms, 0}, {1300, 1s, 0}, {1405, 1500ms, 1}}) {
        reports = 0;
        const Bytes image = WaveImage(Tone(tone.hertz, tone.length));
        ASSERT_EQ(voices[0].Play(alice.WavePlayID, folder.Write("tone.wav", image), 0, -1), 0);
        Settle();
        EXPECT_EQ(reports, tone.reports) << tone.hertz;
    }

    reports = 0;
    ASSERT_EQ(bob.MonitorTones(7, 1000, 0, 0, 0), 0);
    Application.RunFor(10s);
    EXPECT_EQ(reports, 1) << "silence";
}

TEST_F(Sounds, PickingUpAnIdleLineGivesDialTone) {
    alice.Open();
    ASSERT_EQ(alice.PickUp(0), 0);
    ASSERT_TRUE(alice.Await(csConnected));
    bool heard = false;
    alice.OnToneDetected = [&](TObject*, int, int) { heard = true; };
    ASSERT_EQ(alice.MonitorTones(1, 1500, 350, 440, 0), 0);
    Settle();
    EXPECT_TRUE(heard);
}

class Faxes : public Parties {
protected:
    Faxes() {
        OutputOf({"gs", "-q", "-sDEVICE=tiffg3", "-o", page, "-c",
                  "72 600 moveto 300 700 lineto 500 600 lineto fill showpage"});
    }

    std::string page = folder / "page.tif";
    FaxTerminal sender{4};
};

TEST_F(Faxes, AnnounceThemselvesToAVoiceLine) {
    alice.Open();
    alice.answers = true;
    bool announced = false;
    alice.OnFaxToneDetected = [&](TObject*, int) { announced = true; };
    sender.Send(alice.number, page);
    EXPECT_TRUE(Application.RunUntil([&] { return announced; }, 5s));
}

TEST_F(Faxes, PassOnACleanLineAndFailOnANoisyOne) {
    FaxTerminal receiver(5);
    for (const bool noisy : {false, true}) {
        if (noisy) exchange->SetFaults(5, {.noiseDbm0 = -10});
        receiver.Receive(folder / "received.tif");
        sender.Send("106", page);
        ASSERT_TRUE(Application.RunUntil([&] { return sender.outcome && receiver.outcome; }, 300s));
        Settle();
        EXPECT_EQ(sender.outcome->ok, !noisy) << sender.outcome->status;
        EXPECT_EQ(receiver.outcome->pages, noisy ? 0 : 1) << receiver.outcome->status;
    }
}

TEST_F(Parties, AnIdleExchangeLetsTheClockRunOut) {
    Connect(alice, bob);
    int wakings = 0;
    while (wakings < 100 && Application.HandleMessage()) ++wakings;
    EXPECT_LT(wakings, 100);
}

}  // namespace
}  // namespace marvix::test
