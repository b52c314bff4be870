/*
 * Edits wave files through the editor and compares the file on disk, byte for byte, with an image
 * built here. Most tests load a wave, select bytes, run one edit and then check the file, the
 * returned code and the marks. One group repeats the basic edits for four sample formats and has
 * sox read the results as well. The others cover marks, the clipboard, refusals, bad sources,
 * files in use and a full disk. The clipboard and TMPDIR belong to the whole process, so the
 * fixture puts them back after each test.
 */
#include <marvix/foundation/FileStream.h>

#include <tests/support/Process.h>
#include <tests/waveeditor/Editor.h>

#include <cmath>
#include <filesystem>

namespace marvix::test {
namespace {

// The end is exclusive, and neither bound is checked: both must lie within the bytes.
Bytes Slice(const Bytes& bytes, int first, int end) {
    return {bytes.begin() + first, bytes.begin() + end};
}

class Editing : public Editor {
protected:
    // Temporary files of the edits land in a folder of their own, so that the destructor can see
    // whether one was left behind.
    Editing() { setenv("TMPDIR", temporary.Path().c_str(), 1); }

    // This body runs while the editor and the folder still exist, so an edit has to remove its
    // temporary file itself and not leave it to the editor's end. The clipboard is emptied because
    // later tests expect to find no wave there.
    ~Editing() override {
        EXPECT_THAT(temporary.Names(), IsEmpty());
        unsetenv("TMPDIR");
        Clipboard().Clear();
    }

    // The name is fixed, so a second call replaces the source of the first. It differs from the
    // loaded wave's name, which must not be touched.
    std::string Source(ByteView samples, const SampleFormat& format = Mono16) {
        return folder.Write("source.wav", WaveImage(samples, format));
    }

    /// The samples as sox reads them. It must have no complaint.
    static Bytes ReadBySox(const std::string& file) {
        Process sox({"sox", file, "-t", "raw", "-"});
        EXPECT_EQ(sox.Join(), 0);
        // Sox can warn and still exit with 0, so silence is checked separately.
        EXPECT_EQ(sox.Errors(), "");
        return Joined({AsBytes(sox.Output())});
    }

    ScratchFolder temporary;
};

class EachFormat : public Editing, public testing::WithParamInterface<SampleFormat> {
protected:
    // The trailing chunk is there to show what an edit does with data behind the samples:
    // deleting, inserting and pasting drop it, while mixing keeps it.
    void SetUp() override { LoadImage(ImageOf(samples, Chunk("LIST", Bytes(9000, 'x')))); }

    /// With an odd chunk before the format, and more chunks than usual before the samples.
    [[nodiscard]] Bytes ImageOf(ByteView data, ByteView after = {}) const {
        const Bytes junk = Chunk("JUNK", AsBytes("odd"));
        return Riff(
            {junk, FormatChunk(format), junk, junk, junk, junk, Chunk("data", data), after});
    }

    // Compares the whole file, then the samples as sox finds them, then the size the editor
    // reports. Chunks before the samples must always have survived; those behind them are expected
    // only if passed as the second argument.
    void ExpectFile(const Bytes& expected, ByteView after = {}) {
        EXPECT_TRUE(ReadBytes(path) == ImageOf(expected, after));
        EXPECT_TRUE(ReadBySox(path) == expected);
        EXPECT_EQ(editor.WaveSize, std::ssize(expected));
    }

    [[nodiscard]] Bytes Frames(int first, int end) const {
        return Slice(samples, first * frame, end * frame);
    }

    /// From the last channel of one frame to the first channel of another.
    void SelectFrames(int first, int last) {
        // Both ends lie inside a frame on purpose, and the editor must widen them to whole frames.
        // With 4 bytes a frame, frames 100 to 1099 are given as bytes 403 and 4396, yet bytes 400
        // to 4399 are meant.
        ASSERT_EQ(editor.Select((first + 1) * frame - 1, last * frame), 0);
    }

    // These members depend on each other in the order of declaration: the format gives the frame
    // size, which gives the sizes of both sample blocks.
    const SampleFormat format = GetParam();
    const int frame = static_cast<int>(format.FrameSize());
    const Bytes samples = RandomBytes(5000 * frame);
    const Bytes other = RandomBytes(1001 * frame, 2);
};

INSTANTIATE_TEST_SUITE_P(Editing, EachFormat,
                         testing::Values(Mono8, Mono16, SampleFormat{11025, 2, 8},
                                         SampleFormat{44100, 2, 16}));

TEST_P(EachFormat, Delete) {
    // The first selection reaches the end of the wave and the second lies inside it. After the
    // first, 4001 frames remain, an odd number of bytes in Mono8, so the file needs a padding
    // byte.
    SelectFrames(4001, 4999);
    ASSERT_EQ(editor.EditDelete(), 0);
    ExpectFile(Frames(0, 4001));
    SelectFrames(100, 1099);
    ASSERT_EQ(editor.EditDelete(), 0);
    ExpectFile(Joined({Frames(0, 100), Frames(1100, 4001)}));
}

TEST_P(EachFormat, InsertAndAppend) {
    const std::string source = folder.Write("source.wav", ImageOf(other, Chunk("LIST", Bytes(8))));
    // The position is the last byte of frame 100 and must be cut down to the frame's start: with 4
    // bytes a frame, 403 becomes 400. The source's own trailing chunk must not come along.
    ASSERT_EQ(editor.InsertFromFile(source, 101 * frame - 1), 0);
    ExpectFile(Joined({Frames(0, 100), other, Frames(100, 5000)}));
    // A position of -1 means the end of the wave.
    ASSERT_EQ(editor.InsertFromFile(source, -1), 0);
    ExpectFile(Joined({Frames(0, 100), other, Frames(100, 5000), other}));
}

TEST_P(EachFormat, CutPasteAndCopyToFile) {
    SelectFrames(1000, 2999);
    ASSERT_EQ(editor.EditCut(), 0);
    ASSERT_EQ(editor.EditPasteAt(0), 0);
    ExpectFile(Joined({Frames(1000, 3000), Frames(0, 1000), Frames(3000, 5000)}));
    // Nothing is selected here explicitly: the copy relies on the paste having selected the block
    // it put in.
    ASSERT_EQ(editor.CopyToFile(folder / "block.wav"), 0);
    EXPECT_TRUE(ReadBySox(folder / "block.wav") == Frames(1000, 3000));
}

TEST_P(EachFormat, Mix) {
    const Bytes list = Chunk("LIST", Bytes(9000, 'x'));
    const std::string source = folder.Write("source.wav", ImageOf(other, list));
    Bytes expected = samples;
    // Works out the expected mix in place, starting at frame 100. The unused first argument only
    // picks the sample type. Taking the offset modulo the source size repeats the source. The
    // weights add up to one, so unsigned 8-bit samples need no shift: two silent values of 128
    // give 128 again, and no result can leave the range.
    const auto blend = [&]<class Sample>(Sample, int frames) {
        for (int at = 0; at < frames * frame; at += sizeof(Sample)) {
            const double mixed = 0.25 * LoadLittleEndian<Sample>(other, at % other.size()) +
                                 0.75 * LoadLittleEndian<Sample>(expected, 100 * frame + at);
            StoreLittleEndian<Sample>(expected, 100 * frame + at, std::lrint(mixed));
        }
    };
    SelectFrames(100, 3099);
    const Marks before = marks();
    for (const bool loop : {false, true}) {
        ASSERT_EQ(editor.MixWithFile(source, 25, loop), 0);
        // The source has 1001 frames for 3000 selected ones. Without the loop the rest stays as it
        // was; with it the source runs twice in full and then for 998 frames. The second pass
        // mixes into the result of the first.
        const int frames = loop ? 3000 : 1001;
        format.bits == 16 ? blend(std::int16_t{}, frames) : blend(Byte{}, frames);
        ExpectFile(expected, list);
        EXPECT_EQ(marks(), before);
    }
}

TEST_F(Editing, TheMarksFollowTheirSamples) {
    Load(RandomBytes(4000), Mono16, 300);
    // After the zoom come Position, the two limits, the two selection ends and the scroll
    // position. The selection ends on the sample at 1998, so bytes 1000 to 1999 go. Position lay
    // among them and falls back to 1000, and the upper limit moves from 2000 to 1000 with the
    // sample it marked.
    ASSERT_EQ(editor.cfWaveLoad(path, 300, 1998, 500, 2000, 1000, 1998, 250), 0);
    ASSERT_EQ(editor.EditDelete(), 0);
    EXPECT_EQ(marks(), (Marks{1000, 500, 1000, 0, 0}));
    EXPECT_EQ(editor.HorzScrollBar.Position, 250);

    const std::string source = Source(Bytes(100));
    // 501 is cut to 500. The lower limit stands exactly there and stays, the marks at 1000 move on
    // by 100, and the new block becomes the selection, its last sample at 598.
    ASSERT_EQ(editor.InsertFromFile(source, 501), 0);
    EXPECT_EQ(marks(), (Marks{1100, 500, 1100, 500, 598}));
    editor.PositionMax = 3098;
    // 3098 is the last sample, and inserting there counts as appending: the block occupies 3100 to
    // 3199. The upper limit stood on the last sample and moves to the new last one.
    ASSERT_EQ(editor.InsertFromFile(source, 3098), 0);
    EXPECT_EQ(marks(), (Marks{1100, 500, 3198, 3100, 3198}));
}

TEST_F(Editing, AReversedSelectionAndNegativeMarksMeanWhatTheyShow) {
    const Bytes samples = RandomBytes(1000);
    Load(samples, Mono8);
    editor.PositionMin = -30;
    editor.Position = -20;
    // Means bytes 0 to 99, the part of the range that exists, whichever end comes first. The
    // negative marks become 0 once the wave has been edited.
    ASSERT_EQ(editor.Select(99, -50), 0);
    ASSERT_EQ(editor.EditDelete(), 0);
    EXPECT_EQ(WaveSamples(ReadBytes(path)), Slice(samples, 100, 1000));
    EXPECT_EQ(marks(), (Marks{0, 0, 899, 0, 0}));
}

TEST_F(Editing, EverythingCanBeCutAndPastedBack) {
    const Bytes samples = RandomBytes(3000);
    Load(samples);
    ASSERT_EQ(editor.Select(0, 3000), 0);
    ASSERT_EQ(editor.EditCut(), 0);
    // A wave without samples is still a loaded wave, so it can take the paste below; the file
    // keeps its headers.
    EXPECT_FALSE(editor.IsEmpty);
    EXPECT_EQ(editor.WaveSize, 0);
    ASSERT_EQ(editor.EditPasteAt(0), 0);
    EXPECT_EQ(ReadBytes(path), WaveImage(samples));
    EXPECT_EQ(marks(), (Marks{0, 0, 2998, 0, 2998}));
}

TEST_F(Editing, TheClipboardHoldsAWholeWaveAndEveryEditorHearsOfIt) {
    auto middle = std::make_unique<QXWaveEditor>();
    QXWaveEditor first;
    editor.OnEditChange = Log("clipboard");
    // This editor destroys itself during the notification, so the round through the editors must
    // cope with one of them leaving midway and still reach the others.
    middle->OnEditChange = [&](TObject*) { middle.reset(); };
    const Bytes samples = RandomBytes(100);
    Load(samples);
    ASSERT_EQ(editor.Select(10, 28), 0);
    EXPECT_FALSE(editor.CanPaste());
    ASSERT_EQ(editor.EditCopy(), 0);
    ASSERT_EQ(editor.EditCopy(), 0);
    EXPECT_THAT(events, ElementsAre("selection", "clipboard", "clipboard"));
    EXPECT_TRUE(editor.CanPaste());
    // Having a wave on the clipboard is not enough: this editor has nothing loaded to paste into.
    EXPECT_FALSE(first.CanPaste());

    // On the clipboard the format has 18 bytes, the 16 usual ones and an empty extension size. The
    // fact chunk counts samples: bytes 10 to 29 are 20 bytes, so 10 samples of 16 bits.
    const Bytes format = Joined({Slice(FormatChunk(Mono16), 8, 24), Bytes(2)});
    EXPECT_EQ(*HandleAs<HGLOBAL>(Clipboard().GetAsHandle(CF_WAVE)),
              Riff({Chunk("fmt ", format), Chunk("fact", Bytes{10, 0, 0, 0}),
                    Chunk("data", Slice(samples, 10, 30))}));
}

TEST_F(Editing, ACutRemovesNothingButWhatItCopied) {
    Load(Bytes(100));
    ASSERT_EQ(editor.Select(10, 28), 0);
    // The handler runs between the copying and the removing and widens the selection to the whole
    // wave. The cut has to notice and give up, or it would remove samples that are not on the
    // clipboard.
    editor.OnEditChange = [&](TObject*) { EXPECT_EQ(editor.Select(0, 98), 0); };
    EXPECT_EQ(editor.EditCut(), -1);
    EXPECT_EQ(editor.WaveSize, 100);
}

TEST_F(Editing, TheEditorMayGoWhileAnotherProgramHandsOverItsWave) {
    const Bytes image = WaveImage(Bytes(100));
    LoadImage(image);
    for (const bool destroys : {false, true}) {
        auto victim = std::make_unique<QXWaveEditor>();
        ASSERT_EQ(victim->WaveLoad(path, 100), 0);
        // The clipboard asks for the data only when the paste needs it. Emptying the clipboard at
        // that moment fires OnEditChange in the middle of EditPasteAt, and the handler set below
        // then clears or destroys the pasting editor.
        const auto handOverAndQuit = [&] {
            Clipboard().Import({});
            return THandle(HGLOBAL(std::make_shared<Bytes>(image)));
        };
        Clipboard().Import({{CF_WAVE, handOverAndQuit}});
        victim->OnEditChange = [&](TObject*) { destroys ? victim.reset() : victim->Clear(); };
        // A cleared editor reports 52, as for nothing loaded; a destroyed one must return without
        // touching its members.
        EXPECT_EQ(victim->EditPasteAt(0), destroys ? -1 : 52);
        EXPECT_EQ(ReadBytes(path), image);
    }
}

TEST_F(Editing, AControlTooSmallToShowTheResultChangesNothing) {
    const Bytes image = WaveImage(RandomBytes(1000));
    const std::string source = Source(Bytes(10));
    // A zoom of 200 brings a scroll bar, so a height equal to that of the bar leaves no row for
    // the wave, just as a width of 0 leaves no column.
    LoadImage(image, 200);
    ASSERT_EQ(editor.Select(0, 100), 0);
    for (const auto& [width, height] : {std::pair(0, 100), {400, SystemScrollBarSize}}) {
        editor.SetSize(width, height);
        EXPECT_THAT((std::array{editor.EditDelete(), editor.InsertFromFile(source, 0),
                                editor.MixWithFile(source, 50, true)}),
                    testing::Each(-1));
        EXPECT_TRUE(ReadBytes(path) == image);
    }
    editor.SetSize(400, 100);
    EXPECT_EQ(editor.EditDelete(), 0);
}

TEST_F(Editing, RefusalsSayWhy) {
    const std::string source = Source(Bytes(10));
    // The position is examined before the question whether a wave is loaded. The mixing volume is
    // examined after it, so 101 gives 52 here and -10 once a wave is there, even without a
    // selection.
    EXPECT_EQ(editor.InsertFromFile(source, -2), -10);
    EXPECT_THAT((std::array{editor.EditCut(), editor.EditDelete(), editor.EditPasteAt(0),
                            editor.InsertFromFile(source, 0), editor.CopyToFile(source),
                            editor.MixWithFile(source, 101, false)}),
                testing::Each(52));
    Load(Bytes(100));
    EXPECT_THAT((std::array{editor.EditCut(), editor.EditDelete(), editor.CopyToFile(source),
                            editor.MixWithFile(source, 50, false)}),
                testing::Each(53));
    EXPECT_EQ(editor.MixWithFile(source, 101, false), -10);
    EXPECT_EQ(editor.EditPasteAt(0), 37);
    EXPECT_EQ(editor.InsertFromFile(folder / "none.wav", 0), -97);
}

TEST_F(Editing, AnUnusableOrEmptySourceChangesNothing) {
    const Bytes image = WaveImage(RandomBytes(6000));
    // Each case gives the source, then the code of inserting, then that of mixing. The cuts fall
    // within the samples, the format and, at 40 bytes, the header of the data chunk. A source of
    // another format gives 51. One without samples is accepted, but has nothing to add.
    const std::tuple<Bytes, int, int> cases[] = {
        {Slice(image, 0, 5000), 37, 37},         {Slice(image, 0, 30), 37, 37},
        {Slice(image, 0, 40), -1, 37},           {WaveImage(Bytes(10), Mono8), 51, 51},
        {WaveImage(Bytes(10), {11025}), 51, 51}, {WaveImage({}), 0, 0},
    };
    LoadImage(image);
    ASSERT_EQ(editor.Select(100, 5900), 0);
    for (const auto& [content, onInsert, onMix] : cases) {
        const std::string source = folder.Write("source.wav", content);
        EXPECT_EQ(editor.MixWithFile(source, 50, true), onMix);
        EXPECT_EQ(editor.InsertFromFile(source, 100), onInsert);
        EXPECT_TRUE(ReadBytes(path) == image);
        EXPECT_EQ(editor.WaveSize, 6000);
    }
}

TEST_F(Editing, ASourceNeedNotKnowItsOuterSize) {
    Load(Bytes{1, 2, 3}, Mono8);
    Bytes source = WaveImage(Bytes{8, 9}, Mono8);
    // Offset 4 holds the size in the outer RIFF header, which stays 0 when a writer never went
    // back to fill it in.
    StoreLittleEndian<DWORD>(source, 4, 0);
    ASSERT_EQ(editor.InsertFromFile(folder.Write("source.wav", source), 1), 0);
    EXPECT_THAT(WaveSamples(ReadBytes(path)), ElementsAre(1, 8, 9, 2, 3));
}

TEST_F(Editing, TheLoadedFileIsNeitherOverwrittenNorChangedUnderAReader) {
    const Bytes image = WaveImage(RandomBytes(1000));
    LoadImage(image);
    ASSERT_EQ(editor.Select(0, 100), 0);
    std::filesystem::create_hard_link(path, folder / "alias.wav");
    EXPECT_EQ(editor.CopyToFile(path), -96);
    // The alias is the same file under another name, so comparing paths would not notice that the
    // copy overwrites its own source.
    EXPECT_EQ(editor.CopyToFile(folder / "alias.wav"), -96);
    int error = 0;
    // The reader forbids nothing to others, and the edit must still refuse, because the bytes
    // would move while it reads.
    const TQXFileStream reader(path, fmShareDenyNone, error);
    EXPECT_EQ(editor.EditDelete(), -96);
    EXPECT_EQ(ReadBytes(path), image);
}

// The lowest limit stops the temporary file, the others the wave itself when it is partly written.
TEST_F(Editing, AFullDiskLeavesTheFileAsItWasAndLoaded) {
    const Bytes image =
        Riff({FormatChunk(Mono16), Chunk("data", RandomBytes(40000)), Chunk("LIST", Bytes(50, 1))});
    const std::string source = Source(RandomBytes(5000, 2));
    LoadImage(image);
    ASSERT_EQ(editor.Select(32000, 35998), 0);
    events.clear();
    for (const int limit : {3000, 34000, 42000}) {
        const FullDiskAt full(limit);
        EXPECT_EQ(editor.InsertFromFile(source, 32000), -93);
        // The file is a little over 40000 bytes long. Deleting and mixing do not make it longer,
        // so the limit of 42000 would not stop them; only the insertion grows past it.
        if (limit < 40000) {
            EXPECT_EQ(editor.EditDelete(), -93);
            EXPECT_EQ(editor.MixWithFile(source, 50, false), -1);
        }
        EXPECT_TRUE(ReadBytes(path) == image) << limit;
    }
    EXPECT_THAT(events, IsEmpty());

    // The selection reaches the end, so there are no samples behind it to move, and the deletion
    // succeeds even under the limit that stopped the temporary file above.
    ASSERT_EQ(editor.Select(2000, 40000), 0);
    const FullDiskAt full(3000);
    EXPECT_EQ(editor.EditDelete(), 0);
    EXPECT_EQ(editor.WaveSize, 2000);
}

}  // namespace
}  // namespace marvix::test
