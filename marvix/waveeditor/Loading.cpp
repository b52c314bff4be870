/*
 * Reads a wave file into the column table and the picture that the editor shows, or empties the
 * editor. cfWaveLoad checks the zoom and opens the file through cfOpenFile, then BuildView takes
 * over the format, sizes the view and has the samples read in blocks. The marks are placed after
 * that, because their pixels are looked up in the finished columns, and only then is the picture
 * drawn. DropWave is the common way to the empty state, before a load as well as after a failed
 * one.
 */
#include <marvix/foundation/Rounding.h>
#include <marvix/waveeditor/FilePatch.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>
#include <marvix/waveeditor/WaveEdits.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr float MinZoom = 10;
constexpr float FittingZoom = 100;
constexpr float MaxZoom = 500;

constexpr int ReadBlockSize = 64 * 1024;

}  // namespace

int QXWaveEditor::WaveLoad(const WideString& fileName, float zoom) {
    const auto hourGlass = ShowHourGlass();
    return cfWaveLoad(fileName, zoom, 0, 0, -1, 0, 0, 0);
}

int QXWaveEditor::cfWaveLoad(WideString fileName, float zoom, int position, int positionMin,
                             int positionMax, int selStart, int selEnd, int hScrollPos) {
    // The range test is negated as a whole so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(zoom >= MinZoom && zoom <= MaxZoom)) return errors::InvalidArgument;
    OpenWave wave;
    const auto life = WatchLifetime();
    int error = cfOpenFile(fileName, MMIO_READ, true, wave);
    // Clearing the editor in cfOpenFile raises events, and a handler may destroy it; after that no
    // member may be touched.
    if (error != 0 || life.expired()) return error;

    ChangeMarks([&] {
        DropWave();  // a handler may have loaded another since the editor was cleared
        FLoaded = true;
        FWaveFileName = std::move(fileName);
        FWaveZoom = zoom;
        error = BuildView(wave);
        wave.FMMIOHandle.reset();
        if (error != 0) return DropWave();
        if (FWaveSize == 0) return;
        PlaceMarks(position, positionMin, positionMax, selStart, selEnd);
        DrawWaveOnCanvas(FViewBitmap.Canvas, false);
        Redraw();
        HorzScrollBar.Position = hScrollPos;
    });
    return error;
}

int QXWaveEditor::cfOpenFile(const WideString& fileName, DWORD flags, bool clearFirst,
                             OpenWave& wave) {
    if (const int error =
            gfOpenWaveFile(fileName, flags | MMIO_EXCLUSIVE, cfIsUni(), wave.FMMIOHandle)) {
        return error == errors::Failed ? errors::FileOpen : error;
    }
    // Must come after the opening, or a name that cannot be opened would cost the user the present
    // wave.
    if (clearFirst) Clear();
    if (const int error = gfReadWaveHeader(*wave.FMMIOHandle, wave.header, errors::Failed))
        return error;
    // Offsets are kept in int, so a data chunk of 2 GiB or more is refused.
    return std::in_range<int>(wave.header.Data.cksize) ? 0 : errors::BadWaveFile;
}

int QXWaveEditor::BuildView(OpenWave& wave) {
    FWaveSize = wave.Size();
    FWaveSamplesPerSec = static_cast<int>(wave.header.Format.nSamplesPerSec);
    FWaveChannels = wave.header.Format.nChannels;
    FWaveBitsPerSample = wave.header.Format.wBitsPerSample;
    if (FWaveSize == 0) {
        PaintEmpty();
        return 0;
    }
    HorzScrollBar.Visible = FWaveZoom > FittingZoom;
    return NewView(ViewWidth(), ViewHeight()) ? ReadColumns(*wave.FMMIOHandle) : errors::Failed;
}

int QXWaveEditor::ViewWidth() const {
    // At a width of 400, zoom 250 gives 1000 pixels and zoom 10 gives 40.
    const auto width = Round(Width * static_cast<double>(FWaveZoom) / FittingZoom);
    return std::in_range<int>(width) ? static_cast<int>(width) : 0;
}

int QXWaveEditor::ViewHeight() const {
    return Height - (FWaveZoom > FittingZoom ? HorzScrollBar.Thickness() : 0);
}

int QXWaveEditor::ReadColumns(TStream& samples) try {
    ColumnBuilder columns(FWaveSize, SampleSize(), FViewBitmap.Width - 2 * Margin(),
                          FViewBitmap.Height - 2 * Margin());
    Bytes block;
    // The count may end below zero: 100000 bytes are read as 65536 and 34464, and left goes to
    // 34464 and then to -31072.
    for (int left = FWaveSize; left > 0; left -= ReadBlockSize) {
        block.resize(std::min(left, ReadBlockSize));
        if (const int error = ReadWaveBytes(samples, block)) return error;
        columns.Add(block);
    }
    FColumns = std::move(columns).Finish();
    return 0;
} catch (const std::bad_alloc&) {
    return errors::OutOfMemory;
}

void QXWaveEditor::PlaceMarks(int position, int positionMin, int positionMax, int selStart,
                              int selEnd) {
    const auto within = [&](int value) {
        // Thus -1 stands for the end, as WaveLoad uses it for the upper limit. Values are neither
        // rounded to a sample nor put in order.
        return value < 0 || value > LastSample() ? LastSample() : value;
    };
    FPosition = within(position);
    FPositionMin = within(positionMin);
    FPositionMax = within(positionMax);
    FSelStart = within(selStart);
    FSelEnd = within(selEnd);
    FPositionPixel = cfByteToPixelMin(FPosition);
    FPositionMinPixel = cfByteToPixelMin(FPositionMin);
    FPositionMaxPixel = cfByteToPixelMax(FPositionMax);
    FSelStartPixel = cfByteToPixelMin(FSelStart);
    FSelEndPixel = cfByteToPixelMax(FSelEnd);
}

void QXWaveEditor::Clear() {
    ChangeMarks([&] { DropWave(); });
}

void QXWaveEditor::DropWave() {
    FLoaded = false;
    FWaveFileName.clear();
    FWaveSize = 0;
    // Assigning a new vector gives the memory back, which clear() would keep. The table and
    // FWaveSize must be reset before PlaceMarks, which reads both.
    FColumns = std::vector<TWaveColumn>();
    FLoadedMarginSize = FMarginSize;
    PlaceMarks(0, 0, 0, 0, 0);
    HorzScrollBar.Visible = false;
    FImage->Cursor = TCursor::crDefault;
    Resized();
}

}  // namespace marvix
