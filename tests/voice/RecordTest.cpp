#include <marvix/platform/loop/Waits.h>
#include <marvix/voice/RecordFile.h>

#include <tests/support/Process.h>
#include <tests/voice/Voice.h>

#include <climits>
#include <cstring>

namespace marvix::test {
namespace {

constexpr int Buffer = 7200;

class Record : public VoiceOnCard {
protected:
    /// What sox finds in the file, which it must read without a complaint.
    Bytes Recorded() const {
        Process sox({"sox", file, "-t", "raw", folder / "raw"});
        EXPECT_EQ(sox.Join(), 0);
        EXPECT_EQ(sox.Errors(), "");
        const Bytes image = ReadBytes(file);
        EXPECT_EQ(LoadLittleEndian<DWORD>(image, 4), image.size() - 8);
        EXPECT_EQ(image.size() % 2, 0);
        return ReadBytes(folder / "raw");
    }

    const std::string file = folder / "message.wav";
    const Bytes speech = card.microphone = RandomBytes(200'000);
};

TEST_F(Record, KeepsTheBuffersThatArriveUnpaused) {
    ASSERT_EQ(voice.Rec(-1, file), 0);
    Application.RunFor(1s);
    ASSERT_EQ(voice.RecPause(), 0);
    EXPECT_EQ(voice.RecordingState, TRecordingState::rsPaused);
    Application.RunFor(900ms);
    ASSERT_EQ(voice.RecContinue(), 0);
    ASSERT_EQ(voice.RecContinue(), 0);
    Sleep(2s);  // a busy application loses nothing
    Application.RunFor(1ms);
    voice.RecStop();
    ASSERT_EQ(voice.RecContinue(), 0);

    EXPECT_EQ(Recorded(),
              Joined({Part(speech, 0, 2 * Buffer), Part(speech, 4 * Buffer, 4 * Buffer)}));
    EXPECT_EQ(voice.reports, (Reports{{ssRecBegin},
                                      {ssRecPaused, 2 * Buffer - 1},
                                      {ssRecResumed, 2 * Buffer - 1},
                                      {ssRecDone, 6 * Buffer - 1}}));
    EXPECT_FALSE(card.inputOpen);
}

TEST_F(Record, WithoutABufferTheFileIsItsHeader) {
    ASSERT_EQ(voice.Rec(0, file), 0);
    voice.RecStop();
    EXPECT_EQ(voice.reports.back(), (Report{ssRecDone, -1}));
    using namespace std::string_literals;
    EXPECT_EQ(ReadText(file),
              "RIFF\x26\0\0\0WAVEfmt \x12\0\0\0\1\0\1\0\x40\x1F\0\0\x80\x3E\0\0\2\0\x10\0\0\0"
              "data\0\0\0\0"s);
}

TEST_F(Record, SharesItsDeviceWithListening) {
    ASSERT_EQ(voice.ListenStart(0), 0);
    EXPECT_EQ(voice.ListenStart(0), -2);
    EXPECT_EQ(voice.ListenStart(1), 36);
    voice.FmtRecSamplesPerSec = 44100;  // too late for the device that runs
    Application.RunFor(450ms);
    for (const int first : {1, 3}) {
        ASSERT_EQ(voice.Rec(0, file), 0);
        EXPECT_EQ(voice.Rec(0, file), -2);
        EXPECT_EQ(voice.Rec(1, file), 36);
        Application.RunFor(900ms);
        if (first == 3) voice.ListenStop();
        EXPECT_TRUE(card.inputOpen);
        voice.RecStop();
        EXPECT_EQ(Recorded(), Part(speech, first * Buffer, 2 * Buffer));
        EXPECT_EQ(OutputOf({"soxi", "-r", file}), "8000\n");
    }
    EXPECT_FALSE(card.inputOpen);
    const Report done{ssRecDone, 2 * Buffer - 1};
    EXPECT_EQ(voice.reports,
              (Reports{{ssListenBegin}, {ssRecBegin}, done, {ssRecBegin}, {ssListenDone}, done}));
}

TEST_F(Record, ConvertsWhatTheDeviceDelivers) {
    SoundCard studio("Studio", SampleFormat{48000, 2, 24});
    studio.microphone = Tone(700, 3s, {48000, 2, 24});
    Voice recorder;
    recorder.FmtRecSamplesPerSec = 11025;
    ASSERT_EQ(recorder.Rec(1, file), 0);
    Application.RunFor(2s);
    recorder.RecStop();
    const Samples heard = SamplesOf(Recorded());
    EXPECT_EQ(heard.size(), 4 * 4961);
    EXPECT_GT(ToneShare(heard, 700, 11025), 0.999);
}

TEST_F(Record, TimerFollowsTheFile) {
    std::vector<int> positions;
    voice.OnTimerRec = [&](TObject*, int position) { positions.push_back(position); };
    voice.TimerRec.Milliseconds = 510;
    voice.TimerRec.Enabled = true;
    ASSERT_EQ(voice.Rec(0, file), 0);
    Application.RunFor(2s);
    ASSERT_EQ(voice.RecPause(), 0);
    Application.RunFor(2s);
    voice.RecStop();
    EXPECT_THAT(positions, ElementsAre(0, 7199, 15'199, 23'199, 28'799, 28'799));
}

TEST_F(Record, MeterShowsThePeakOfEachBuffer) {
    const struct {
        SampleFormat format;
        Bytes sound;
        std::vector<int> levels;
    } cases[] = {
        {{8000, 1, 16}, BytesOf({5, -32768}), {32768, 32768, 32768, 0}},
        {{8000, 2, 16}, BytesOf({5, -9, 7, 0}), {9, 9, 9, 0}},
        {{11025, 1, 16}, BytesOf({300}), {300, 300, 300, 0}},
        {{8000, 1, 8}, {255}, {32512, 32512, 32512, 0}},
        {{8000, 1, 8}, {0}, {32768, 32768, 32768, 0}},
        {{1, 1, 8}, {129}, {256, 0, 0, 0}},
    };
    std::vector<int> levels;
    voice.OnVUMeter = [&](TObject*, int level) { levels.push_back(level); };
    voice.EnableVUMeter = true;
    for (const auto& [format, sound, expected] : cases) {
        voice.FmtRecSamplesPerSec = format.rate;
        voice.FmtRecChannels = format.channels;
        voice.FmtRecBitsPerSample = format.bits;
        card.microphone = sound;
        levels.clear();
        ASSERT_EQ(voice.ListenStart(0), 0);
        Application.RunUntil([&] { return levels.size() == 4; }, 10s);
        voice.ListenStop();
        EXPECT_EQ(levels, expected);
    }
}

TEST_F(Record, SilenceIsCountedInBuffersInARow) {
    Samples quiet(8000 * 10, 6500);
    quiet[8000 * 2] = -6501;  // in the fifth buffer
    const struct {
        int seconds;
        std::vector<long> buffers;
    } cases[] = {{3, {12, 19}}, {1, {2, 4, 7, 9, 11, 13, 15, 17, 19}}, {0, {}}};
    voice.SilenceDetection.Enabled = true;
    for (const auto& [seconds, expected] : cases) {
        std::vector<long> buffers;
        const TimePoint start = Clock::now();
        voice.OnSilenceDetected = [&](TObject*) {
            buffers.push_back((Clock::now() - start) / 450ms);
        };
        voice.SilenceDetection.Seconds = seconds;
        card.microphone = BytesOf(quiet);
        ASSERT_EQ(voice.Rec(0, file), 0);
        Application.RunFor(9s);
        ASSERT_EQ(voice.RecPause(), 0);
        Application.RunFor(9s);
        voice.RecStop();
        EXPECT_EQ(buffers, expected);
    }
}

TEST_F(Record, FullDiskLeavesAValidFile) {
    const struct {
        int bits, room, kept;
    } cases[] = {{16, 10'001, 10'000}, {8, 5001, 5000}, {8, 5002, 5002}};
    for (const auto& [bits, room, kept] : cases) {
        voice.FmtRecBitsPerSample = bits;
        voice.reports.clear();
        card.microphone = speech;
        {
            const FullDiskAt full(46 + room);
            ASSERT_EQ(voice.Rec(0, file), 0);
            Application.RunFor(5s);
        }
        EXPECT_EQ(voice.reports, (Reports{{ssRecBegin}, {ssRecDone, kept - 1}, {ssError, 0, -93}}));
        EXPECT_EQ(Recorded(), Part(speech, 0, kept));
    }
}

/// A file of any length that keeps only its head.
struct HeadOnly : TStream {
    explicit HeadOnly(Bytes& bytes) : head(bytes) {}
    int Read(void*, int) override { return 0; }
    int Write(const void* from, int count) override {
        if (position < 46) std::memcpy(&head[position], from, count);
        position += count;
        return count;
    }
    StreamOffset Seek(StreamOffset offset, TSeekOrigin origin) override {
        return position = offset + (origin == TSeekOrigin::soCurrent ? position : 0);
    }
    bool SetSize(StreamOffset size) override { return Seek(size, TSeekOrigin::soBeginning) >= 0; }

    Bytes& head;
    StreamOffset position = 0;
};

TEST(RecordFile, EndsBeforeItsPositionsOverflow) {
    Bytes head(46);
    voice::TRecordFile file;
    ASSERT_EQ(file.Begin(std::make_unique<HeadOnly>(head), {8000, 3, 8}), 0);
    const Bytes samples(3'000'000);
    int writes = 0;
    while (writes < 1000 && file.Write(samples)) ++writes;
    EXPECT_EQ(writes, 715);
    EXPECT_TRUE(file.cfCloseRecFile());
    EXPECT_EQ(file.BytesWritten(), INT_MAX - 49);
    EXPECT_EQ(LoadLittleEndian<int>(head, 42), INT_MAX - 49);
    EXPECT_EQ(LoadLittleEndian<int>(head, 4), INT_MAX - 11);
}

TEST_F(Record, DeviceThatGoesLeavesWhatItHeard) {
    voice.FmtRecBitsPerSample = 8;
    voice.FmtRecSamplesPerSec = 11025;
    ASSERT_EQ(voice.Rec(0, file), 0);
    Application.RunFor(1s);
    card.failure = MMSYSERR_NODRIVER;
    Application.RunFor(5s);
    EXPECT_EQ(voice.reports, (Reports{{ssRecBegin}, {ssRecDone, 11'024}, {ssError, 0, 12}}));
    EXPECT_EQ(Recorded(), Part(speech, 0, 11'025));
}

TEST_F(Record, DoesNotBeginOnADeviceThatWentWhileListening) {
    folder.Write("message.wav", "kept");
    ASSERT_EQ(voice.ListenStart(0), 0);
    card.failure = MMSYSERR_NODRIVER;
    ASSERT_TRUE(voice.Await(ssError));
    EXPECT_EQ(voice.Rec(0, file), 12);
    EXPECT_EQ(ReadText(file), "kept");
}

TEST_F(Record, RefusedStartsRaiseNothingAndLeaveItReady) {
    EXPECT_EQ(voice.Rec(-2, file), 11);
    EXPECT_EQ(voice.Rec(0, ""), -10);
    EXPECT_EQ(voice.Rec(0, folder / "none/a.wav"), -97);
    EXPECT_EQ(voice.Rec(0, "/dev/full"), -92);
    for (const int rate : {0, INT_MAX}) {
        voice.FmtRecSamplesPerSec = rate;
        EXPECT_EQ(voice.Rec(0, file), 14);
    }
    voice.FmtRecSamplesPerSec = 8000;
    EXPECT_THAT(voice.reports, IsEmpty());

    EXPECT_EQ(voice.Rec(0, file), 0);
    EXPECT_EQ(Voice().ListenStart(0), 10);
    EXPECT_EQ(Voice().Rec(0, file), -96);
    EXPECT_EQ(Voice().Play(0, file, 0, -1), -96);
}

}  // namespace
}  // namespace marvix::test
