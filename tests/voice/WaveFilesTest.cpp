/*
 * Checks how the voice code reads wave files, turns byte positions into time text and guards its
 * settings. The wave tests share one fixture: an image goes into a scratch folder or straight into
 * memory, the voice examines or plays it, and the outcome is compared with numbers worked out here
 * or with what sox decodes from the same file. The time and settings tests do without the fixture.
 */
#include <tests/support/Process.h>
#include <tests/voice/Voice.h>

namespace marvix::test {
namespace {

using WaveFiles = VoiceOnCard;

TEST_F(WaveFiles, EachDefectHasItsCodeOnDiskAndInMemory) {
    const Bytes fields = Part(FormatChunk({22050, 2, 8}), 8, 16);
    Bytes floating = fields;
    // The fields begin with the format tag, which is 1 for PCM. A 3 stands for floating-point
    // samples, which must be refused even though all other fields are valid.
    floating[0] = 3;
    const Bytes format = Chunk("fmt ", fields), data = Chunk("data", Bytes(6));
    // Three bytes are an odd size, and RIFF pads such a chunk to an even offset. A reader that
    // skips only the stated size would miss the chunk behind it.
    const Bytes odd = Chunk("note", Bytes(3));
    const struct {
        const char* what;
        Bytes image;
        int error;
    } cases[] = {
        {"plain", Riff({format, data}), 0},
        {"other chunks", Riff({odd, format, odd, data, odd}), 0},
        {"long format", Riff({Chunk("fmt ", Joined({fields, Bytes(5)})), data}), 0},
        {"after another form", Joined({Riff({odd}, "AVI "), Riff({format, data})}), 0},
        {"nothing", {}, 37},
        {"another form", Riff({format, data}, "AVI "), 37},
        {"short format", Riff({Chunk("fmt ", Part(fields, 0, 14)), data}), 37},
        {"not PCM", Riff({Chunk("fmt ", floating), data}), 37},
        {"data first", Riff({data, format}), 37},
        {"data outside", Joined({Riff({format}), data}), 37},
        {"no samples", Riff({format, Chunk("data", {})}), -88},
        {"cut in the format", Part(Riff({format, data}), 0, 30), -93},
    };
    for (const auto& [what, image, error] : cases) {
        SCOPED_TRACE(what);
        // The order is data size, rate, bits, channels, whereas SampleFormat takes channels before
        // bits. A failure must set all four to zero, which is why the results start as ones below.
        const auto expected = error ? std::array{0, 0, 0, 0} : std::array{6, 22050, 8, 2};
        std::array a{1, 1, 1, 1}, b = a;
        EXPECT_EQ(voice.ValidateFile(folder.Write("a.wav", image), a[0], a[1], a[2], a[3]), error);
        EXPECT_EQ(voice.MemoryGetInfo(image.data(), std::ssize(image), b[0], b[1], b[2], b[3]),
                  error);
        EXPECT_EQ(a, expected);
        EXPECT_EQ(b, expected);
    }
}

TEST_F(WaveFiles, PlaysWhatSoxWrites) {
    for (const auto& [rate, channels, bits] :
         {std::array{"8000", "1", "8"}, {"11025", "1", "16"}, {"44100", "2", "16"}}) {
        const std::string file = folder / "sox.wav";
        OutputOf(
            {"sox", "-n", "-r", rate, "-c", channels, "-b", bits, file, "synth", "1.3", "noise"});
        voice.reports.clear();
        // The card keeps what it has played, so without this the bytes of one format would stand
        // in front of the next one's.
        card.played.clear();
        ASSERT_EQ(voice.Play(0, file, 0, -1), 0);
        ASSERT_TRUE(voice.Await(ssPlayDone));
        EXPECT_EQ(card.outputFormat,
                  SampleFormat(std::stoi(rate), std::stoi(channels), std::stoi(bits)));
        EXPECT_TRUE(AsText(card.played) == OutputOf({"sox", file, "-t", "raw", "-"}));
    }
}

TEST_F(WaveFiles, LoadsAnyFileWhole) {
    void* memory = nullptr;
    int size = 0;
    ASSERT_EQ(voice.MemoryLoadFile(folder.Write("a.txt", "no wave"), memory, size), 0);
    EXPECT_EQ(std::string(static_cast<char*>(memory), size), "no wave");
    // The two variables still hold the result of the load above, so this also proves that a failed
    // load resets them.
    EXPECT_EQ(voice.MemoryLoadFile(folder / "none", memory, size), -97);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(size, 0);
}

// Position is first cut to a whole sample, then to the last digit shown. At 16000 bytes a second
// 31999 is 1.9999 s and stays "00:01". At 22050 bytes a second 221 becomes 220, just under a
// hundredth, hence "00:00:00". The 4640 is exactly 0.29 s, where a binary fraction times 100 would
// fall to 28. A rate of zero and a negative position both give zero time.
TEST(TimeText, IsCutNotRounded) {
    const struct {
        int rate, bits, channels, position, form;
        const char* text;
    } cases[] = {
        {8000, 16, 1, 31'999, 0, "00:01"},     {8000, 16, 1, 31'999, 1, "00:01:9"},
        {8000, 16, 1, 16'000, 7, "00:01:00"},  {8000, 16, 1, 1'000'001, 2, "01:02:50"},
        {8000, 16, 1, 4640, 2, "00:00:29"},    {11025, 16, 1, 221, 2, "00:00:00"},
        {8000, 8, 2, 96'000'000, 0, "100:00"}, {0, 16, 1, 5000, 0, "00:00"},
        {8000, 16, 1, -16'000, 2, "00:00:00"},
    };
    for (const auto& [rate, bits, channels, position, form, text] : cases) {
        EXPECT_EQ(QXVoice::FmtByteToTime(rate, bits, channels, position, form), text);
    }
}

TEST(VoiceSettings, BadValuesAreNotStored) {
    MessageBoxes boxes;
    QXVoice voice;
    // The first value is valid and the other two are the limits themselves, which are refused, so
    // 14.9 must survive. Neither this property nor BackgroundVolume shows a message.
    for (const float seconds : {14.9F, 0.1F, 15.0F}) voice.PlayBufferSize = seconds;
    voice.BackgroundVolume = 101;
    voice.FmtRecSamplesPerSec = -1;
    voice.FmtRecChannels = 0;
    voice.FmtRecBitsPerSample = 24;
    voice.TimerPlay.Milliseconds = -1;
    voice.SilenceDetection.Seconds = 61;
    voice.SilenceDetection.Level = 32001;

    EXPECT_EQ(voice.PlayBufferSize, 14.9F);
    // Nothing valid was assigned to these, so they must still hold the values a new voice starts
    // with.
    const std::vector<int> kept{voice.BackgroundVolume,       voice.FmtRecSamplesPerSec,
                                voice.FmtRecChannels,         voice.FmtRecBitsPerSample,
                                voice.TimerPlay.Milliseconds, voice.SilenceDetection.Seconds,
                                voice.SilenceDetection.Level};
    EXPECT_THAT(kept, ElementsAre(30, 8000, 1, 16, 1000, 3, 6500));
    EXPECT_THAT(
        boxes.texts,
        ElementsAre("Invalid value for FmtRecSamplesPerSec property specified.",
                    "Invalid value for FmtRecChannels property specified.",
                    "The valid values for the FmtRecBitsPerSample are 8 or 16.",
                    "Interval cannot be negative.", "Interval must be between 0 and 60 seconds",
                    "Level must be between 0 and 32000"));
}

}  // namespace
}  // namespace marvix::test
