/*
 * Plays and records through ALSA against a PulseAudio server of the test's own, and judges the
 * result by the tones in the recording. The fixture has no virtual clock, so the waits take real
 * time and the checks of length allow some tolerance. AwaitSilence frames the playing: it shows
 * that the recorder is hearing the line before a tone starts, and that the tone has passed before
 * the recording stops.
 */
#include <marvix/drivers/alsa/Alsa.h>

#include <tests/peers/PulseAudio.h>
#include <tests/voice/Voice.h>

#include <thread>

namespace marvix::test {
namespace {

class Alsa : public testing::Test {
protected:
    std::string ToneFile(double hertz, Duration length, const SampleFormat& format = {}) const {
        return folder.Write("tone.wav", WaveImage(Tone(hertz, length, format), format));
    }

    /// The seconds for which the recording holds a tone. It is judged in short stretches, since a
    /// busy machine may tear it.
    double SecondsOf(double hertz) const {
        const Samples heard = SamplesOf(WaveSamples(ReadBytes(recording)));
        int stretches = 0;
        // 80 samples are 10 ms at 8000 Hz, ten whole periods of 1000 Hz. So 120 stretches that
        // hold the tone make 1.2 seconds.
        for (auto at = heard.begin(); heard.end() - at >= 80; at += 80) {
            stretches += ToneShare({at, at + 80}, hertz) > 0.9;
        }
        return stretches / 100.0;
    }

    void AwaitSilence() {
        bool silent = false;
        voice.OnSilenceDetected = [&](TObject*) { silent = true; };
        voice.SilenceDetection.Seconds = 1;
        voice.SilenceDetection.Enabled = true;
        EXPECT_TRUE(Application.RunUntil([&] { return silent; }, 60s));
        // The handler refers to the local `silent`, so detection must be off before this returns.
        voice.SilenceDetection.Enabled = false;
    }

    PulseAudio server;
    ScratchFolder folder;
    const std::string recording = folder / "heard.wav";
    Voice voice;
};

TEST_F(Alsa, TonesGoOutAndComeBack) {
    WideString name;
    ASSERT_EQ(voice.PlayGetDevName(-1, name), 0);
    EXPECT_EQ(name, "default");
    ASSERT_EQ(voice.Rec(-1, recording), 0);
    AwaitSilence();

    ASSERT_EQ(voice.Play(-1, ToneFile(1000, 1200ms, {44100, 2, 16}), 0, -1), 0);
    Application.RunFor(300ms);
    ASSERT_EQ(voice.PlayPause(), 0);
    Application.RunFor(300ms);
    ASSERT_EQ(voice.PlayContinue(), 0);
    Application.RunFor(100ms);
    // Unlike RunFor, sleeping pumps no messages, so the loop cannot refill the device.
    std::this_thread::sleep_for(400ms);  // the output runs dry
    ASSERT_TRUE(voice.Await(ssPlayDone));
    // 1.2 s at 44100 * 4 bytes are 211,680 bytes, and the position is that of the last one,
    // counted from 0.
    EXPECT_EQ(voice.reports.back(), (Report{ssPlayDone, 211'679}));

    voice.reports.clear();
    ASSERT_EQ(voice.Play(-1, ToneFile(2000, 100ms), 0, -1), 0);  // less than the device holds
    ASSERT_TRUE(voice.Await(ssPlayDone));
    AwaitSilence();
    voice.RecStop();
    EXPECT_NEAR(SecondsOf(1000), 1.2, 0.15);
    EXPECT_NEAR(SecondsOf(2000), 0.1, 0.03);
}

TEST_F(Alsa, DeviceThatGoesIsReported) {
    Voice recorder;
    // Without repeating, the tone could end by itself before the loss of the server is noticed.
    voice.AutoRepeat = true;
    const std::string tone = ToneFile(1000, 1s);
    ASSERT_EQ(voice.Play(0, tone, 0, -1), 0);
    ASSERT_EQ(recorder.Rec(0, recording), 0);
    Application.RunFor(200ms);
    server.Kill();
    for (Voice* user : {&voice, &recorder}) {
        ASSERT_TRUE(user->Await(ssError));
        EXPECT_EQ(user->reports.back().error, 12);
    }
    EXPECT_EQ(voice.Play(0, tone, 0, -1), 12);
}

TEST_F(Alsa, MachineWithoutSoundHasNoCardsAndSaysNothing) {
    server.Kill();
    testing::internal::CaptureStderr();
    EXPECT_THAT(alsa::SoundCards(WaveDirection::Output), IsEmpty());
    EXPECT_THAT(alsa::SoundCards(WaveDirection::Input), IsEmpty());
    unsetenv("ALSA_CONFIG_PATH");  // the machine's own plug-ins, whatever they find
    // What is found depends on the machine, so only the silence on stderr is checked.
    std::ignore = alsa::SoundCards(WaveDirection::Output);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace marvix::test
