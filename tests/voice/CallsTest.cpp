/*
 * Sends sound through calls on the embedded exchange and checks what the other party hears.
 * Speaker plays into Alice's end, listener records at Bob's, and Heard ends the recording and
 * returns it without the silence around it. On the virtual clock the timing is repeatable, so
 * several tests compare exact samples or count them. The last test is different: it lets a child
 * process exit in the middle of its work and looks at the file that is left.
 */
#include <tests/support/Parties.h>
#include <tests/support/Process.h>
#include <tests/voice/Voice.h>

namespace marvix::test {
namespace {

/// Noise without a sample of 0, so that any silence in a recording stands out.
Samples Noise(int count, unsigned seed) {
    Samples noise = SamplesOf(RandomBytes(2 * count, seed));
    // Setting the lowest bit makes a sample odd, so 0 becomes 1. It also keeps WithoutSilence from
    // trimming real sound.
    for (std::int16_t& sample : noise) sample |= 1;
    return noise;
}

/// Alice has called Bob, who records what he hears.
class VoiceOnCall : public Parties {
protected:
    void SetUp() override {
        Connect(alice, bob);
        // RecID needs the handle of a current call, so this comes after Connect. Recording before
        // anything is played means that no first samples are missed.
        ASSERT_EQ(listener.Rec(bob.RecID(), folder / "heard.wav"), 0);
    }

    std::string Wave(const std::string& name, const Samples& samples) {
        return folder.Write(name, WaveImage(BytesOf(samples)));
    }

    Samples Heard() {
        // Sound that is still on its way has to arrive before the recording stops.
        Settle();
        listener.RecStop();
        return WithoutSilence(SamplesOf(WaveSamples(ReadBytes(folder / "heard.wav"))));
    }

    Voice speaker;
    Voice listener;
};

TEST_F(VoiceOnCall, ArrivesSampleForSampleAcrossListsRepeatsAndPauses) {
    const Samples a = Noise(8013, 1), b = Noise(1, 2), c = Noise(159, 3);
    // The ">2" plays b.wav twice, so one round is 8013 + 2 + 159 = 8174 samples, a little over a
    // second.
    const std::string files = Wave("a.wav", a) + "|" + Wave("b.wav", b) + ">2|" + Wave("c.wav", c);
    int total = 0;
    speaker.AutoRepeat = true;
    speaker.PlayBufferSize = 0.25F;
    ASSERT_EQ(speaker.PlayMultipleFiles(alice.PlayID(), files, total), 0);
    Application.RunFor(1510ms);
    ASSERT_EQ(speaker.PlayPause(), 0);
    // Both values are in bytes, two for each sample. After 1510 ms about 12,080 samples have gone
    // out, so the pause falls in the second round, and the 8174 of the first are added to the
    // position.
    const int pause = total / 2 + speaker.reports.back().position / 2;
    Application.RunFor(1s);
    ASSERT_EQ(speaker.PlayContinue(), 0);
    Application.RunFor(700ms);
    // Some 17,680 samples are out by now, more than the 16,348 of two rounds. The third is
    // therefore under way and becomes the last.
    speaker.AutoRepeat = false;
    ASSERT_TRUE(speaker.Await(ssPlayDone));

    Samples expected;
    for (int round = 0; round < 3; ++round) {
        for (const Samples* item : {&a, &b, &b, &c}) {
            expected.insert(expected.end(), item->begin(), item->end());
        }
    }
    // The pause of one second is 8000 samples of silence.
    expected.insert(expected.begin() + pause, 8000, 0);
    EXPECT_EQ(Heard(), expected);
}

TEST_F(VoiceOnCall, IsSilentOnHold) {
    speaker.AutoRepeat = true;
    ASSERT_EQ(speaker.Play(alice.PlayID(), Wave("a.wav", Noise(8000, 1)), 0, -1), 0);
    Settle();
    ASSERT_EQ(alice.Hold(), 0);
    Settle();
    ASSERT_EQ(alice.Unhold(), 0);
    Settle();
    speaker.PlayStop();
    // The noise has no zeros, so those inside the recording come from the hold: 2 s at 8000 Hz,
    // give or take 100 ms.
    EXPECT_NEAR(std::ranges::count(Heard(), 0), 16'000, 800);
}

TEST_F(VoiceOnCall, IsMixedInAConference) {
    // PlayID goes by the current call, so it is asked before the consultation call begins.
    const int aliceOut = alice.PlayID();
    carol.Open();
    carol.answers = true;
    ASSERT_EQ(alice.ConsultCallDialNumber(TConsultCallMode::ccmConference, carol.number), 0);
    ASSERT_TRUE(carol.Await(TCallState::csConnected));
    Settle();
    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    Settle();

    Voice second, own;
    ASSERT_EQ(speaker.Play(aliceOut, Wave("a.wav", Samples(4000, 1000)), 0, -1), 0);
    ASSERT_EQ(second.Play(carol.PlayID(), Wave("b.wav", Samples(4000, 200)), 0, -1), 0);
    ASSERT_EQ(own.Play(bob.PlayID(), Wave("c.wav", Samples(4000, 30)), 0, -1), 0);
    // Bob hears 1000 + 200, without his own 30. The three sounds start at the same virtual moment
    // and are equally long, so the sum is the same throughout.
    EXPECT_EQ(Heard(), Samples(4000, 1200));
}

TEST_F(VoiceOnCall, CarriesTheDigitsThatThePhoneSends) {
    ASSERT_EQ(alice.GenerateDTMFDigits("9"), 0);
    const Samples heard = Heard();
    EXPECT_GT(heard.size(), 320);
    // The digit 9 is the pair 852 and 1477 Hz. At equal strength, each has half of the power.
    EXPECT_NEAR(ToneShare(heard, 852), 0.5, 0.15);
    EXPECT_NEAR(ToneShare(heard, 1477), 0.5, 0.15);
}

TEST_F(VoiceOnCall, TonesFromSoxAreDetected) {
    std::string detected;
    bob.OnDigitDetected = [&](TObject*, char digit, int) { detected += digit; };
    bob.OnToneDetected = [&](TObject*, int, int) { detected += " tone"; };
    bob.OnFaxToneDetected = [&](TObject*, int) { detected += " fax"; };
    ASSERT_EQ(bob.MonitorTones(1, 300, 350, 440, 0), 0);

    const std::string file = folder / "tone.wav";
    // The pairs are the digit 5, the two frequencies given to MonitorTones, and the 1100 Hz of a
    // calling fax machine, which is one tone although it is named twice.
    for (const auto& [seconds, low, high] :
         {std::array{"0.1", "770", "1336"}, {"0.5", "350", "440"}, {"0.5", "1100", "1100"}}) {
        OutputOf({"sox", "-n", "-r", "22050", "-b", "16", "-t", "wavpcm", file, "synth", seconds,
                  "sine", low, "sine", high, "channels", "1", "vol", "0.3"});
        ASSERT_EQ(speaker.Play(alice.PlayID(), file, 0, -1), 0);
        // The same file is written again in the next round, so the playback must be over by then.
        Application.RunFor(4s);
    }
    EXPECT_EQ(detected, "5 tone fax");
}

TEST_F(VoiceOnCall, CarriesNoDigitsThatWereMeantForACallOnHold) {
    // The commas delay the digits, so they are still waiting when the consultation call takes Bob
    // away from Alice. They must be dropped then, not sent to Carol.
    ASSERT_EQ(bob.GenerateDTMFDigits(",,,1234"), 0);
    std::string overheard;
    carol.OnDigitDetected = [&](TObject*, char digit, int) { overheard += digit; };
    carol.Open();
    carol.answers = true;
    ASSERT_EQ(bob.ConsultCallDialNumber(TConsultCallMode::ccmConference, carol.number), 0);
    ASSERT_TRUE(carol.Await(TCallState::csConnected, 5s));
    Application.RunFor(10s);
    EXPECT_EQ(overheard, "");
}

// As a global it is destroyed during exit, with the phone and the recorder that it owns still at
// work.
std::unique_ptr<TComponent> global;

TEST(Exit, MayComeWhileComponentsInAGlobalAreAtWork) {
    const ScratchFolder folder;
    const auto program = [&] {
        const VirtualClock clock;
        global = std::make_unique<TComponent>();
        auto* const phone = new QXPhone(global.get());
        auto* const voice = new QXVoice(global.get());
        const bool working = phone->LineActive(0, true) == 0 && phone->DialNumber("102", 0) == 0 &&
                             voice->Rec(0, folder / "a.wav") == 0;
        Application.RunFor(500ms);
        // std::exit does not destroy local objects, so the virtual clock still exists while
        // `global` is torn down.
        std::exit(working ? 0 : 1);
    };
    EXPECT_EXIT(program(), testing::ExitedWithCode(0), "");
    // The child never calls RecStop, and WaveSamples throws unless the data chunk is whole, so
    // this shows that the file was completed on the way out. The 7200 bytes are 3600 samples.
    EXPECT_EQ(WaveSamples(ReadBytes(folder / "a.wav")).size(), 7200);
}

}  // namespace
}  // namespace marvix::test
