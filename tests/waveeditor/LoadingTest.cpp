/*
 * Checks what loading does: how samples become columns of the drawing, which files are refused
 * with which code, and how zoom, margin and control size shape the view. The column tests feed the
 * builder directly. The others load files through the editor and look at marks, events and single
 * pixels. A file that cannot be opened leaves the old wave in place, while one that opens and
 * proves bad leaves the editor empty.
 */
#include <marvix/foundation/FileStream.h>

#include <tests/waveeditor/Editor.h>

#include <climits>
#include <cmath>

namespace marvix::test {
namespace {

using Loading = Editor;

// Feeds the builder in blocks as a file reader would. The total size has to be taken before the
// loop, which shortens the view as it goes. The last block, full or not, is added after the loop,
// and 128 is the height of a full-scale bar.
std::vector<TWaveColumn> ColumnsOf(ByteView wave, int sampleSize, int count, int blockSize) {
    ColumnBuilder builder(static_cast<int>(wave.size()), sampleSize, count, 128);
    for (; std::ssize(wave) > blockSize; wave = wave.subspan(blockSize)) {
        builder.Add(wave.first(blockSize));
    }
    builder.Add(wave);
    return std::move(builder).Finish();
}

// The 8000 bytes make 2000 a column. The peak counts by magnitude, so -32768 gives the full 128
// and 8192 gives 32, hiding the 16 of -4096 in the same column. The third column is silent and
// still gets height 1.
TEST(Columns, HoldThePeakOfTheirSamplesWhateverBlocksTheyCameIn) {
    Samples samples(4000);
    samples[500] = -32768;
    samples[1000] = 256;  // on the boundary, so still in the first column
    samples[1001] = 8192;
    samples[1900] = -4096;
    // One sample at a time, blocks that end in the middle of a column, and everything at once.
    for (const int blockSize : {2, 1024, 8000}) {
        EXPECT_THAT(ColumnsOf(BytesOf(samples), 2, 4, blockSize),
                    ElementsAre(TWaveColumn{128, 0}, TWaveColumn{32, 4000}, TWaveColumn{1, 6000},
                                TWaveColumn{0, 7998}));
    }
}

// Twelve columns for three samples make four each. Counting columns from 0, column k shows sample
// (k + 1) / 4, rounded down: columns 3 to 6 show sample 1, whose middle is 4.5. Column 11 would be
// sample 3, past the end, so its height is 0. Silence in 8 bits is 128, so 108 has height 20.
TEST(Columns, RepeatASampleWhenThereAreMoreOfThem) {
    const auto columns = ColumnsOf(Bytes{138, 108, 158}, 1, 12, 1024);
    std::vector<int> heights;
    for (const auto& column : columns) heights.push_back(column.BarHeight);
    EXPECT_THAT(heights, ElementsAre(10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30, 0));
    EXPECT_EQ(FirstColumnOf(columns, 1), 3);
    EXPECT_EQ(MiddleColumnOf(columns, 1), 4.5);
    EXPECT_EQ(LastColumnOf(columns, 1), 6);
}

TEST(Columns, ATieGoesInward) {
    const TWaveColumn columns[] = {{0, 0}, {0, 10}, {0, 20}};
    // Byte 5 is as far from 0 as from 10. The first column of a range then goes right and the last
    // one goes left, so the range shrinks. The two extremes would overflow an int if the distance
    // were taken in one.
    const int cases[][3] = {{INT_MIN, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 1}, {INT_MAX, 2, 2}};
    for (const auto& [bytePos, first, last] : cases) {
        EXPECT_EQ(FirstColumnOf(columns, bytePos), first) << bytePos;
        EXPECT_EQ(LastColumnOf(columns, bytePos), last) << bytePos;
    }
}

TEST_F(Loading, ShowsTheEnvelopeInsideTheMargins) {
    EXPECT_EQ(ColorAt(200, 50), clWhite);
    Samples samples(38400);
    // Half of full scale for the first half of the wave. Rows 8 to 91 belong to the wave, 42 on
    // each side of the middle, so the bar covers 21 each way, rows 29 to 70. Pixel 200 is the
    // first column of the silent half, where only a thin line remains.
    std::fill_n(samples.begin(), 19200, 16384);
    Load(BytesOf(samples));

    EXPECT_EQ(editor.WaveSize, 76800);
    EXPECT_EQ(editor.WaveFileName, WideString(path));
    EXPECT_EQ(marks(), (Marks{0, 0, 76798, 0, 0}));
    const struct {
        int x, y;
        TColor color;
    } points[] = {
        {100, 7, 0xFF953D}, {100, 8, clWhite},   {100, 28, clWhite},   {100, 29, clBlue},
        {100, 70, clBlue},  {100, 71, clWhite},  {100, 92, 0xFF953D},  {300, 40, clWhite},
        {300, 50, clBlue},  {392, 50, 0xFF953D}, {8, 0, clRed},        {8, 99, clRed},
        {7, 4, clBlack},    {5, 6, clBtnFace},   {394, 93, clBtnFace},
    };
    for (const auto& [x, y, color] : points) EXPECT_EQ(ColorAt(x, y), color) << x << ", " << y;
}

TEST_F(Loading, ReportsTheClearingAndThenTheNewMarks) {
    ASSERT_EQ(editor.WaveLoad(folder.Write("wave.wav", WaveImage(Bytes(1000))), 100), 0);
    events.clear();
    // The upper limit of 5000 is cut to 998, the last sample, and -1 as the selection's end means
    // that sample as well.
    ASSERT_EQ(editor.cfWaveLoad(path, 100, 500, 0, 5000, 10, -1, 0), 0);
    EXPECT_EQ(marks(), (Marks{500, 0, 998, 10, 998}));
    // The first "max" comes from clearing the old wave, whose other marks were 0 already. The rest
    // are the new marks; the lower limit stays 0 and so is not reported.
    EXPECT_THAT(TakeEvents(), ElementsAre("max", "position", "max", "selection"));
    editor.Clear();
    EXPECT_THAT(TakeEvents(), ElementsAre("position", "max", "selection"));
    EXPECT_EQ(editor.PositionAsTime, "");
    EXPECT_EQ(editor.WaveSamplesPerSec, 8000);
    editor.Clear();
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(Loading, AFileThatDoesNotOpenChangesNothing) {
    Load(Bytes(1000));
    // 10 and 500 are the widest zooms allowed. NAN is neither below nor above a limit, so a test
    // for values outside the range would let it pass.
    for (const float zoom : {9.9F, 500.1F, NAN}) EXPECT_EQ(editor.WaveLoad(path, zoom), -10);
    EXPECT_EQ(editor.WaveLoad("", 100), -10);
    EXPECT_EQ(editor.WaveLoad(folder / "none.wav", 100), -97);
    int error = 0;
    const TQXFileStream reader(path, fmShareDenyNone, error);
    EXPECT_EQ(editor.WaveLoad(path, 100), -96);
    EXPECT_EQ(editor.WaveSize, 1000);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
}

TEST_F(Loading, ABadFileLeavesItEmpty) {
    const Bytes good = WaveImage(Bytes(1000));
    Bytes floatingPoint = good;
    // Byte 20 is the format tag, behind 12 bytes of outer header and 8 of the chunk's own.
    floatingPoint[20] = 3;
    const std::pair<Bytes, int> cases[] = {
        {RandomBytes(100), 37},
        {floatingPoint, 37},
        {Riff({Chunk("fmt ", Bytes(14)), Chunk("data", Bytes(8))}), 37},
        {Riff({FormatChunk(Mono16)}), -1},
        {Bytes(good.begin(), good.begin() + 30), -93},
        {Bytes(good.begin(), good.end() - 1), 37},
    };
    for (const auto& [image, code] : cases) {
        // Loads a good wave each time, so that the checks below show it being dropped and not just
        // an editor that was empty anyway.
        LoadImage(good);
        EXPECT_EQ(editor.WaveLoad(folder.Write("bad.wav", image), 200), code);
        EXPECT_TRUE(editor.IsEmpty);
        EXPECT_EQ(marks(), Marks{});
        EXPECT_EQ(ColorAt(200, 50), clWhite);
    }
}

TEST_F(Loading, ZoomWidensTheViewAndBringsAScrollBar) {
    const std::tuple<float, int, int> cases[] = {
        {10, 40, 100}, {100, 400, 100}, {100.5, 402, 84}, {500, 2000, 84}};
    for (const auto& [zoom, width, height] : cases) {
        Load(RandomBytes(10000), Mono16, zoom);
        // The last column ends before the right margin of 8 pixels, so it is pixel width - 9: 391
        // for a width of 400. Above 100 percent the scroll bar takes 16 of the 100 rows.
        EXPECT_EQ(editor.cfByteToPixelMax(10000), width - 9);
        EXPECT_EQ(editor.Surface()->Height(), height);
        SendMessage(window, WM_HSCROLL, 0, 5000);
        EXPECT_EQ(editor.HorzScrollBar.Position, std::max(width - 400, 0));
    }
}

TEST_F(Loading, OnlyAnEmptyViewFollowsTheSizeAndTheMargin) {
    MessageBoxes boxes;
    editor.SetSize(200, 60);
    editor.MarginSize = 15;
    // Refused with a message, so the margin stays 15 and the wave ends at pixel 184 of 200 and row
    // 44 of 60.
    editor.MarginSize = 16;
    EXPECT_THAT(boxes.texts, ElementsAre("Margin's Size cannot be greater than 15"));
    EXPECT_EQ(ColorAt(184, 44), clWhite);
    EXPECT_EQ(ColorAt(185, 44), editor.MarginColor);

    Load(RandomBytes(10000));
    // With a wave loaded the picture keeps the geometry it was built with: byte 0 stays at pixel
    // 15, and the extra width is plain background.
    editor.MarginSize = 0;
    editor.Width = 300;
    EXPECT_EQ(editor.cfByteToPixelMin(0), 15);
    EXPECT_EQ(ColorAt(250, 30), clBtnFace);
}

TEST_F(Loading, NoGeometryIsTooOdd) {
    // With a margin of 8, a width of 16 leaves no column and 17 leaves one. The negative margins
    // must not turn into a larger view or overflow.
    const int cases[][3] = {
        {16, 100, 8}, {17, 100, 8}, {400, 3, 8}, {400, 100, -20}, {9, 9, INT_MIN}};
    for (const auto& [width, height, margin] : cases) {
        for (const int size : {0, 1, 3, 5000}) {
            editor.SetSize(width, height);
            editor.MarginSize = margin;
            Load(RandomBytes(size));
            // The lower limit may be negative. The upper one cannot go below it and takes Position
            // along, so all three end at -50, and the drags beyond the edges cannot move Position
            // from there.
            editor.PositionMin = -50;
            editor.Position = INT_MAX;
            editor.PositionMax = INT_MIN;
            Drag(8, 1, -500);
            Drag(5, 2, 30000);
            Mouse(WM_RBUTTONUP, 8, 2);
            EXPECT_EQ(editor.Position, -50);
            EXPECT_EQ(editor.Snapshot()->Width, width);
            ASSERT_EQ(editor.Select(INT_MIN, INT_MAX), 0);
            // Up to 3 bytes hold at most one whole 16-bit sample, so both ends of the selection
            // coincide, and that counts as no selection.
            EXPECT_EQ(editor.EditDelete(), size == 5000 ? 0 : 53);
        }
    }
    editor.SetSize(0, 0);
    EXPECT_EQ(editor.WaveLoad(folder.Write("wave.wav", WaveImage(Bytes(10))), 100), -1);
}

TEST_F(Loading, WorksBeforeItHasAWindowAndGivesItsPicture) {
    Load(Tone(440, 1s));
    // Its Handle is never asked for, so it has no window when it draws. The fixture's editor has
    // one, and both must come out alike, pixel for pixel.
    QXWaveEditor unseen;
    ASSERT_EQ(unseen.WaveLoad(path, 100), 0);
    for (QXWaveEditor* each : {&editor, &unseen}) {
        each->PositionMin = 2000;
        each->Position = 4000;
        ASSERT_EQ(each->Select(6000, 9000), 0);
    }
    unseen.Snapshot()->SaveToFile(folder / "unseen.bmp");
    TBitmap saved;
    saved.LoadFromFile(folder / "unseen.bmp");
    EXPECT_TRUE(std::ranges::equal(saved.Handle.Get()->Bits(), editor.Surface()->Bits()));
}

}  // namespace
}  // namespace marvix::test
