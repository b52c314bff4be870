#include <marvix/platform/loop/Waits.h>

#include <tests/voice/Voice.h>

#include <filesystem>

namespace marvix::test {
namespace {

using Play = VoiceOnCard;

TEST_F(Play, RangesAreWholeFrames) {
    const struct {
        SampleFormat format;
        int size, from, to;
        int first, last;
    } cases[] = {
        {{8000, 1, 16}, 50'000, 0, -1, 0, 49'999},
        {{8000, 1, 16}, 32'000, 0, -1, 0, 31'999},
        {{8000, 1, 16}, 1000, -7, 100'000'000, 0, 999},
        {{8000, 1, 16}, 1000, 1, 2, 0, 3},
        {{8000, 1, 16}, 1000, 5, 3, 2, 3},
        {{8000, 1, 16}, 1001, 0, -1, 0, 999},
        {{8000, 1, 8}, 1001, 1, 2, 1, 2},
        {{44100, 2, 16}, 1000, 6, 8, 4, 11},
        {{48000, 2, 24}, 1200, 7, 13, 6, 17},
    };
    for (const auto& [format, size, from, to, first, last] : cases) {
        SCOPED_TRACE(testing::Message() << size << " bytes from " << from << " to " << to);
        const Bytes sound = RandomBytes(size);
        voice.reports.clear();
        card.played.clear();
        ASSERT_EQ(voice.Play(-1, Wave("a.wav", sound, format), from, to), 0);
        EXPECT_EQ(voice.PlayingState, TPlayingState::psPlaying);
        ASSERT_TRUE(voice.Await(ssPlayDone));
        EXPECT_EQ(voice.reports, (Reports{{ssPlayBegin, from}, {ssPlayDone, last}}));
        EXPECT_EQ(card.played, Part(sound, first, last + 1 - first));
        EXPECT_EQ(SampleFormat(voice.FmtPlaySamplesPerSec, voice.FmtPlayChannels,
                               voice.FmtPlayBitsPerSample),
                  format);
        EXPECT_FALSE(card.outputOpen);
    }
}

TEST_F(Play, ListsHaveNoGapsHoweverShortTheirItems) {
    const Bytes a = RandomBytes(16'050, 1), b = RandomBytes(2, 2), c = RandomBytes(901, 3);
    const std::string files = Wave("a.wav", a) + "|b.wav>3|c.wav|a.wav";
    Wave("b.wav", b);
    Wave("c.wav", c);
    const Bytes all = Joined({a, b, b, b, Part(c, 0, 900), a});

    int total = 0;
    ASSERT_EQ(voice.PlayMultipleFiles(0, files, total), 0);
    EXPECT_EQ(total, all.size() + 1);
    ASSERT_TRUE(voice.Await(ssPlayDone));
    EXPECT_EQ(voice.reports.back().position, all.size() - 1);
    EXPECT_EQ(card.played, all);
    EXPECT_EQ(card.gaps, 0);
}

TEST_F(Play, MemoryListMayGrowAndBeReleasedWhileItPlays) {
    const Bytes a = RandomBytes(40'000, 1), b = RandomBytes(600, 2);
    void* loaded = nullptr;
    int size = 0, total = 0;
    ASSERT_EQ(voice.MemoryLoadFile(Wave("a.wav", a), loaded, size), 0);
    voice.MemoryListAdd(loaded, size);
    voice.MemoryListAdd(nullptr, 5);
    voice.MemoryListAdd(loaded, size);
    ASSERT_EQ(voice.MemoryListPlay(0, total), 0);
    EXPECT_EQ(total, 80'000);

    const Bytes image = WaveImage(b);
    voice.MemoryListAdd(image.data(), std::ssize(image));
    voice.MemoryRelease(loaded);
    voice.MemoryRelease(loaded);
    voice.MemoryRelease(image.data());
    ASSERT_TRUE(voice.Await(ssPlayDone));
    EXPECT_EQ(card.played, Joined({a, a, b}));
    EXPECT_EQ(voice.reports.back().position, 80'599);
}

TEST_F(Play, RepeatsTheRangeAndItsPositions) {
    const Bytes sound = RandomBytes(60'000);
    std::vector<int> positions;
    voice.OnTimerPlay = [&](TObject*, int position) { positions.push_back(position); };
    voice.TimerPlay.Milliseconds = 1010;
    voice.TimerPlay.Enabled = true;
    voice.AutoRepeat = true;
    ASSERT_EQ(voice.Play(0, Wave("a.wav", sound), 1000, 40'999), 0);
    Application.RunFor(4500ms);
    voice.AutoRepeat = false;
    ASSERT_TRUE(voice.Await(ssPlayDone));

    const Bytes round = Part(sound, 1000, 40'000);
    EXPECT_EQ(card.played, Joined({round, round, round}));
    EXPECT_EQ(card.gaps, 0);
    EXPECT_THAT(positions,
                ElementsAre(1000, 17'000, 33'000, 9000, 25'000, 1000, 17'000, 33'000, 40'999));
}

TEST_F(Play, PausesLoseNothingEvenWithBlocksOnTheirWayBack) {
    const Bytes sound = RandomBytes(24'000);
    voice.PlayBufferSize = 0.5F;
    ASSERT_EQ(voice.Play(0, Wave("a.wav", sound), 0, -1), 0);
    for (const auto length : {400ms, 500ms, 700ms}) {
        Sleep(length);
        ASSERT_EQ(voice.PlayPause(), 0);
        EXPECT_EQ(voice.PlayingState, TPlayingState::psPaused);
        Application.RunFor(3s);
        ASSERT_EQ(voice.PlayContinue(), 0);
    }
    EXPECT_EQ(card.played, sound);
    EXPECT_EQ(voice.reports, (Reports{{ssPlayBegin},
                                      {ssPlayPaused, 6400},
                                      {ssPlayResumed, 6400},
                                      {ssPlayPaused, 14'400},
                                      {ssPlayResumed, 14'400},
                                      {ssPlayPaused, 24'000},
                                      {ssPlayResumed, 24'000},
                                      {ssPlayDone, 23'999}}));
}

TEST_F(Play, NewStartReplacesTheOldWhereItStood) {
    const Bytes a = RandomBytes(50'000, 1), b = RandomBytes(8000, 2), image = WaveImage(b);
    ASSERT_EQ(voice.Play(0, Wave("a.wav", a), 100, -1), 0);
    Application.RunFor(250ms);
    ASSERT_EQ(voice.MemoryPlay(image.data(), std::ssize(image), 0, 0, -1), 0);
    Application.RunFor(100ms);
    ASSERT_EQ(voice.PlayPause(), 0);
    Application.RunFor(1s);
    voice.PlayStop();
    EXPECT_EQ(card.played, Joined({Part(a, 100, 4000), Part(b, 0, 1600)}));
    EXPECT_EQ(voice.reports, (Reports{{ssPlayBegin, 100},
                                      {ssPlayDone, 4100},
                                      {ssPlayBegin},
                                      {ssPlayPaused, 1600},
                                      {ssPlayDone, 1600}}));
}

TEST_F(Play, BackgroundIsFilesThenImages) {
    const SampleFormat format{11025, 1, 16};  // half a second is no whole number of frames
    const std::string source = Wave("a.wav", BytesOf(Samples(20'000, 1000)), format);
    const Bytes image = WaveImage(BytesOf(Samples(4000, -1005)), format);
    voice.BackgroundFiles = Wave("back.wav", BytesOf(Samples(3000, 2000)), format);
    voice.MemoryBackListAdd(image.data(), std::ssize(image));
    voice.BackgroundEnabled = true;
    voice.PlayBufferSize = 0.5F;

    for (const bool repeat : {true, false}) {
        voice.BackgroundAutoRepeat = repeat;
        voice.reports.clear();
        card.played.clear();
        ASSERT_EQ(voice.Play(0, source, 0, -1), 0);
        ASSERT_TRUE(voice.Await(ssPlayDone));
        Samples expected(20'000, 1000);
        for (int i = 0; i < (repeat ? 20'000 : 7000); ++i) {
            expected[i] = i % 7000 < 3000 ? 1300 : 398;  // 398.5 goes to the even neighbour
        }
        EXPECT_EQ(SamplesOf(card.played), expected);
    }
}

TEST_F(Play, EightBitsAreMixedAndScaledAroundTheirMiddle) {
    const SampleFormat format{8000, 1, 8};
    voice.BackgroundFiles = Wave("back.wav", Bytes{200, 0}, format);
    voice.BackgroundEnabled = true;
    const std::string source = Wave("a.wav", Bytes{100, 40}, format);
    for (const int percent : {100, 50}) {
        ASSERT_EQ(voice.PlaySetVolume(-1, percent), 0);
        ASSERT_EQ(voice.Play(0, source, 0, -1), 0);
        Application.RunFor(1s);
    }
    EXPECT_THAT(card.played, ElementsAre(130, 28, 129, 78));
    EXPECT_EQ(voice.PlaySetVolume(0, 101), -10);
    EXPECT_EQ(voice.PlaySetVolume(-2, 50), 11);
}

TEST_F(Play, CodecConvertsWhatTheDeviceLacks) {
    SoundCard line("Line", TelephoneFormat);
    Voice caller;
    for (const SampleFormat format : {SampleFormat{44100, 2, 16}, {11025, 1, 8}, {8000, 2, 24}}) {
        const Bytes tone = Tone(1000, 3s, format);
        const std::string file = Wave("a.wav", tone, format);
        caller.UseCodec = false;
        EXPECT_EQ(caller.Play(1, file, 0, -1), 14);

        caller.UseCodec = true;
        caller.PlayBufferSize = 0.11F;
        caller.reports.clear();
        line.played.clear();
        ASSERT_EQ(caller.Play(1, file, 0, -1), 0);
        Application.RunFor(1s);
        ASSERT_EQ(caller.PlayPause(), 0);
        EXPECT_EQ(caller.reports.back().position, format.BytesIn(1s));
        ASSERT_EQ(caller.PlayContinue(), 0);
        ASSERT_TRUE(caller.Await(ssPlayDone));

        const Samples heard = SamplesOf(line.played);
        EXPECT_EQ(heard.size(), 24'000);
        EXPECT_GT(ToneShare(heard, 1000), 0.999);
        EXPECT_NEAR(heard[8002], 16'384, 300);
        EXPECT_EQ(line.gaps, 0);
    }
}

TEST_F(Play, RefusedStartsRaiseNothingAndLeaveItReady) {
    const std::string good = Wave("good.wav", RandomBytes(100));
    const std::string other = Wave("other.wav", RandomBytes(100), {16000, 1, 16});
    Bytes greedy = WaveImage(RandomBytes(100));
    StoreLittleEndian<DWORD>(greedy, 28, 0xFFFFFFFF);
    int total = 0;

    EXPECT_EQ(voice.Play(-2, good, 0, -1), 11);
    EXPECT_EQ(voice.Play(999, good, 0, -1), 11);
    EXPECT_EQ(voice.Play(0, "", 0, -1), -10);
    EXPECT_EQ(voice.Play(0, good, 0, -2), -10);
    EXPECT_EQ(voice.Play(0, folder / "none.wav", 0, -1), -97);
    EXPECT_EQ(voice.Play(0, Wave("mute.wav", RandomBytes(100), {8000, 0, 16}), 0, -1), 14);
    EXPECT_EQ(voice.Play(0, "/dev/urandom", 0, -1), 37) << "it has no end to search to";
    EXPECT_EQ(voice.MemoryPlay(nullptr, 5, 0, 0, -1), -88);
    EXPECT_EQ(voice.MemoryPlay(greedy.data(), std::ssize(greedy), 0, 0, -1), 37);
    EXPECT_EQ(voice.MemoryListPlay(0, total), -88);
    EXPECT_EQ(voice.PlayMultipleFiles(0, "", total), -10);
    EXPECT_EQ(voice.PlayMultipleFiles(0, good + "|" + other, total), 51);
    EXPECT_EQ(total, 100);
    voice.BackgroundFiles = other;
    EXPECT_EQ(voice.Play(0, good, 0, -1), 51);
    voice.BackgroundFiles = "";
    card.failure = MMSYSERR_NOMEM;
    EXPECT_EQ(voice.Play(0, good, 0, -1), 8);
    card.failure = MMSYSERR_NOERROR;
    EXPECT_THAT(voice.reports, IsEmpty());

    EXPECT_EQ(voice.Play(0, good, 0, -1), 0);
    EXPECT_EQ(Voice().Play(0, good, 0, -1), 10);
}

TEST_F(Play, LaterItemWithAHugeByteRateStaysInsideTheBlocks) {
    const Bytes a = RandomBytes(100, 1), b = RandomBytes(100'000, 2);
    Bytes liar = WaveImage(b);
    StoreLittleEndian<DWORD>(liar, 28, 0x7FFFFFFF);
    int total = 0;
    ASSERT_EQ(
        voice.PlayMultipleFiles(0, Wave("a.wav", a) + "|" + folder.Write("b.wav", liar), total), 0);
    ASSERT_TRUE(voice.Await(ssPlayDone));
    EXPECT_EQ(card.played, Joined({a, b}));
}

TEST_F(Play, FailuresOnTheWayStopItAndAreReported) {
    const struct {
        std::function<void()> mishap;
        int error;
    } cases[] = {
        {[&] { std::filesystem::resize_file(folder / "a.wav", 40'000); }, -93},
        {[&] { std::filesystem::remove(folder / "b.wav"); }, -97},
        {[&] {
             Wave("b.wav", RandomBytes(100), {8000, 1, 8});
         },
         51},
        {[&] { folder.Write("back.wav", "spoilt"); }, -93},
        {[&] { card.failure = MMSYSERR_NODRIVER; }, 12},
    };
    voice.BackgroundEnabled = true;
    for (const auto& [mishap, error] : cases) {
        voice.BackgroundFiles = Wave("back.wav", RandomBytes(60'000));
        Wave("b.wav", RandomBytes(100));
        int total = 0;
        ASSERT_EQ(voice.PlayMultipleFiles(0, Wave("a.wav", RandomBytes(80'000)) + "|b.wav", total),
                  0);
        voice.reports.clear();
        mishap();
        Application.RunFor(10s);
        ASSERT_EQ(voice.reports.size(), 2);
        EXPECT_EQ(voice.reports[0].state, ssPlayDone);
        EXPECT_EQ(voice.reports[1], (Report{ssError, 0, error}));
        EXPECT_FALSE(card.outputOpen);
    }
}

TEST_F(Play, DeviceThatIgnoresTheStopIsGivenUp) {
    const std::string file = Wave("a.wav", RandomBytes(80'000));
    ASSERT_EQ(voice.Play(0, file, 0, -1), 0);
    card.stuck = true;
    const TimePoint stopped = Clock::now();
    EXPECT_EQ(voice.Play(0, file, 0, -1), -2);
    EXPECT_EQ(voice.PlayingState, TPlayingState::psIdle);
    ASSERT_TRUE(voice.Await(ssPlayDone));
    EXPECT_EQ(Clock::now() - stopped, 1100ms);
    EXPECT_EQ(voice.reports, (Reports{{ssPlayBegin}, {ssError, 0, -1}, {ssPlayDone}}));
    EXPECT_EQ(voice.Play(0, file, 0, -1), 0);
}

TEST_F(Play, HandlerThatThrowsAtAStuckDeviceDoesNotBlockItForGood) {
    const MessageBoxes boxes;
    const std::string file = Wave("a.wav", RandomBytes(80'000));
    voice.OnSoundState = [](TObject*, TSoundState state, int, int) {
        if (state == ssError) throw Exception("failed");
    };
    ASSERT_EQ(voice.Play(0, file, 0, -1), 0);
    card.stuck = true;
    voice.PlayStop();
    Application.RunFor(1200ms);
    EXPECT_THAT(boxes.texts, ElementsAre("failed"));
    EXPECT_EQ(voice.Play(0, file, 0, -1), 0);
}

}  // namespace
}  // namespace marvix::test
