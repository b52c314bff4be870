/*
 * Moves the position line, the limits and the selection, and converts between byte offsets and
 * pixels of the view. A setter starts from a value and looks up its pixel; the mouse starts from a
 * pixel and takes the value of its column. For the line and the limits both ways meet in MoveLine
 * and MoveMarker, where fromMouse tells whether the value follows the pixel. Several bytes may
 * share a column, or several columns a byte, so a value cannot be recovered from its pixel and
 * both are kept.
 */
#include <marvix/foundation/Rounding.h>
#include <marvix/foundation/WaveFile.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <algorithm>

namespace marvix {
namespace {

/// Unlike std::clamp, this accepts limits that are out of order, as cfWaveLoad may leave them.
int Between(int value, int low, int high) {
    // With crossed limits the upper one wins: 50 between 80 and 20 gives 20.
    return std::min(std::max(value, low), high);
}

}  // namespace

// Events wait until every mark has moved, so a handler finds the editor whole and may do anything.
void QXWaveEditor::ChangeMarks(const std::function<void()>& change) {
    const int position = FPosition;
    const int positionMin = FPositionMin;
    const int positionMax = FPositionMax;
    const std::pair selection(FSelStart, FSelEnd);
    change();

    // The flags are settled before the first event. If a handler sets a mark, the nested
    // ChangeMarks reports that change itself.
    const std::pair<bool, TNotifyEvent&> events[] = {
        {position != FPosition, OnPositionChange},
        {positionMin != FPositionMin, OnPositionMinChange},
        {positionMax != FPositionMax, OnPositionMaxChange},
        {selection != std::pair(FSelStart, FSelEnd), OnSelectionChange},
    };
    const auto life = WatchLifetime();
    for (const auto& [changed, event] : events) {
        if (changed && !life.expired()) Raise(event, this);
    }
}

// From values to pixels

int QXWaveEditor::SampleWithin(int bytePos) const {
    // The negated size is a mask: for 16-bit samples -2 clears the lowest bit, so 1001 becomes
    // 1000; for 8-bit ones -1 changes nothing. A negative offset stays negative.
    return std::min(bytePos, LastSample()) & -SampleSize();
}

void QXWaveEditor::cfSetPosition(int value) {
    // In an empty editor the value is stored as given; the next test then finds no difference, so
    // no event is raised.
    if (!FLoaded) FPosition = value;
    if (value != FPosition) ChangeMarks([&] { PlaceLine(value); });
}

void QXWaveEditor::PlaceLine(int value) {
    FPosition = Between(value & -SampleSize(), FPositionMin, FPositionMax);
    if (HasColumns()) MoveLine(cfByteToPixelMin(FPosition), false, false);
}

void QXWaveEditor::cfSetPositionMin(int value) {
    if (!FLoaded) FPositionMin = value;
    if (value == FPositionMin) return;
    ChangeMarks([&] {
        // The limit has to be set before PlaceLine, which holds the line within the limits.
        FPositionMin = std::min(SampleWithin(value), FPositionMax);
        if (FPosition < FPositionMin) PlaceLine(FPositionMin);
        MoveMarker(true, cfByteToPixelMin(FPositionMin), false, false);
    });
}

void QXWaveEditor::cfSetPositionMax(int value) {
    if (!FLoaded) FPositionMax = value;
    if (value == FPositionMax) return;
    ChangeMarks([&] {
        FPositionMax = std::max(SampleWithin(value), FPositionMin);
        if (FPosition > FPositionMax) PlaceLine(FPositionMax);
        MoveMarker(false, cfByteToPixelMax(FPositionMax), false, false);
    });
}

int QXWaveEditor::Select(int selStart, int selEnd) {
    if (!FLoaded) return errors::EditorEmpty;
    selStart = SampleWithin(selStart);
    selEnd = SampleWithin(selEnd);
    if (selStart == FSelStart && selEnd == FSelEnd) return 0;
    ChangeMarks([&] {
        if (std::exchange(FSelStart, selStart) != selStart) {
            FSelStartPixel = cfByteToPixelMin(selStart);
        }
        if (std::exchange(FSelEnd, selEnd) != selEnd) FSelEndPixel = cfByteToPixelMax(selEnd);
        if (HasColumns()) RedrawColumns();
    });
    return 0;
}

// From pixels to values

void QXWaveEditor::MoveLine(int pixel, bool force, bool fromMouse) {
    if (FLoaded && FWaveSize == 0) DrawLine(pixel);
    if (!HasColumns()) return;

    pixel = cfRound(std::max(std::min(pixel, FPositionMaxPixel), FPositionMinPixel), Snap::Middle);
    const bool moves = pixel != FPositionPixel;
    // The old line is removed while FPositionPixel still has its place. DrawLine takes a window
    // coordinate, hence the scroll position is subtracted.
    if (moves) cfRemoveLinePosition();
    if (moves || force) DrawLine(pixel - HorzScrollBar.Position);
    FPositionPixel = pixel;
    // Only a line that moves takes its column's offset. Otherwise a click on the column where it
    // stands would coarsen an exact Position, say from 1004 to the column's 1000.
    if (moves && fromMouse) FPosition = BytePosAt(pixel);
    // A limit may lie inside the column: if the column's offset is 1000 and FPositionMin is 1006,
    // Position becomes 1006.
    FPosition = Between(FPosition, FPositionMin, FPositionMax);
}

void QXWaveEditor::MoveMarker(bool isMin, int pixel, bool force, bool fromMouse) {
    if (!HasColumns()) return;
    pixel = NearestColumnPixel(pixel);
    if (fromMouse && isMin) {
        pixel = cfRound(BytePosAt(pixel) > FPositionMax ? FPositionMaxPixel : pixel, Snap::First);
        FPositionMin = std::min(BytePosAt(pixel), FPositionMax);
    } else if (fromMouse) {
        pixel = cfRound(BytePosAt(pixel) < FPositionMin ? FPositionMinPixel : pixel, Snap::Last);
        FPositionMax = std::max(BytePosAt(pixel), FPositionMin);
    }
    if (isMin ? FPositionPixel < pixel : pixel < FPositionPixel) MoveLine(pixel, false, true);
    FPosition = Between(FPosition, FPositionMin, FPositionMax);  // also within one column

    const int before = std::exchange(isMin ? FPositionMinPixel : FPositionMaxPixel, pixel);
    if (before == pixel && !force) return;
    // The old marker is erased first. The columns follow, since the limit between the range
    // colours has moved, and cfAfterDraw then puts the line and the markers back on top.
    DrawMarker(isMin, before, true);
    RedrawColumns();
    cfAfterDraw();
}

void QXWaveEditor::MoveSelection(int pixA, int pixB, bool fromMouse) {
    if (!HasColumns()) return;
    const auto shown = [&] {
        return std::tuple(FSelStartPixel, FSelEndPixel, SelectionIsActive());
    };
    const auto before = shown();
    FSelStartPixel = fromMouse ? cfRound(pixA, Snap::First) : NearestColumnPixel(pixA);
    FSelEndPixel = fromMouse ? cfRound(pixB, Snap::Last) : NearestColumnPixel(pixB);
    if (fromMouse) {
        FSelStart = BytePosAt(FSelStartPixel);
        FSelEnd = BytePosAt(FSelEndPixel);
    }
    // The active state counts as well as the pixels: when a click turns a block from 1000 to 1004
    // within one column into 1000 to 1000, the pixels stay but the selection colour must go.
    if (shown() != before) RedrawColumns();
}

// The mapping

int QXWaveEditor::cfByteToPixelMin(int bytePos) const {
    return Margin() + FirstColumnOf(FColumns, bytePos);
}

int QXWaveEditor::cfByteToPixelMax(int bytePos) const {
    return Margin() + LastColumnOf(FColumns, bytePos);
}

int QXWaveEditor::cfByteToPixelPos(int bytePos) const {
    // With no more columns than bytes the first column is taken; with more, one byte can span
    // several and the result is the middle of them.
    if (std::ssize(FColumns) <= FWaveSize) return cfByteToPixelMin(bytePos);
    return static_cast<int>(Round(Margin() + MiddleColumnOf(FColumns, bytePos)));
}

int QXWaveEditor::cfRound(int pixel, Snap kind) const {
    const int bytePos = BytePosAt(pixel);
    return kind == Snap::First    ? cfByteToPixelMin(bytePos)
           : kind == Snap::Middle ? cfByteToPixelPos(bytePos)
                                  : cfByteToPixelMax(bytePos);
}

int QXWaveEditor::NearestColumnPixel(int pixel) const {
    // With a margin of 8 and 384 columns the result lies between 8 and 391.
    return Between(pixel, Margin(), Margin() + static_cast<int>(FColumns.size()) - 1);
}

int QXWaveEditor::BytePosAt(int pixel) const {
    // FColumns must not be empty here, which is why MoveLine, MoveMarker, MoveSelection and TimeAt
    // test HasColumns first.
    return FColumns[NearestColumnPixel(pixel) - Margin()].BytePos;
}

AnsiString QXWaveEditor::FmtByteToTime(int bytePos) const {
    return gfByteToTime(
        {.rate = FWaveSamplesPerSec, .channels = FWaveChannels, .bits = FWaveBitsPerSample},
        bytePos, static_cast<int>(TimeFormat));
}

AnsiString QXWaveEditor::TimeAt(int pixel) const {
    return HasColumns() ? FmtByteToTime(BytePosAt(pixel)) : "";
}

}  // namespace marvix
