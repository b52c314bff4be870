#include <tests/peers/PulseAudio.h>
#include <tests/support/Testing.h>

namespace marvix::test {
namespace {

TEST(SpeechExample, OneCopyHearsAnotherThroughAlsa) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    const PulseAudio server;
    Process listening({Example("speech"), "listen", "Good Morning", "Stop the music"});

    // Until it has been heard: the listener may be slow to start, and a busy machine drops sound.
    for (int attempt = 0; attempt < 10 && !listening.Status(); ++attempt) {
        Process speaking({Example("speech"), "say", "Stop the music."});
        ASSERT_EQ(speaking.Wait(), 0) << speaking.Errors();
        EXPECT_EQ(speaking.Errors(), "Speaking on the sound card \"default\"...\n");
        listening.Wait(3s);
    }
    EXPECT_EQ(listening.Status(), 0);
    EXPECT_EQ(listening.Output(), "Stop the music\n");
    EXPECT_EQ(listening.Errors(), "Listening on the sound card \"default\"...\n");
}

// The default device then falls to a line of the exchange, which would swallow the sound of a
// speaker and keep a listener waiting for ever.
TEST(SpeechExample, SaysSoWhenThereIsNoSoundCard) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    const ScratchFolder folder;
    const ProcessOptions withoutSound{
        .environment = {"ALSA_CONFIG_PATH=" + folder.Write("alsa.conf", "")}};
    const struct {
        CommandLine command;
        std::string error;
    } cases[] = {
        {{Example("speech"), "say", "hello"},
         "There is no sound card to speak on: the default device is \"Exchange Modem 101 "
         "Playback\", a phone line's.\n"},
        {{Example("speech"), "listen"},
         "There is no sound card to listen on: the default device is \"Exchange Modem 101 "
         "Record\", a phone line's.\n"},
    };
    for (const auto& [command, error] : cases) {
        Process example(command, withoutSound);
        EXPECT_EQ(example.Wait(), 1) << command[1];
        EXPECT_EQ(example.Errors(), error);
        EXPECT_EQ(example.Output(), "");
    }
}

}  // namespace
}  // namespace marvix::test
