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
        EXPECT_EQ(speaking.Errors(), "");
        listening.Wait(3s);
    }
    EXPECT_EQ(listening.Status(), 0);
    EXPECT_EQ(listening.Output(), "Stop the music\n");
    EXPECT_EQ(listening.Errors(), "Listening...\n");
}

}  // namespace
}  // namespace marvix::test
