/*
 * Turns mouse events into moves of the editor's marks. MouseDown asks TargetAt what lies under the
 * pointer and keeps the answer in FDrag; MouseMove then moves that mark until MouseUp ends the
 * drag, and while nothing is dragged it merely picks the cursor. The moves run inside the editor's
 * ChangeMarks, which raises events at its end. As one of those may destroy the editor, the mouse
 * methods touch nothing after such a call.
 */
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr int LineGrip = 2;         // pixels on either side of the line
constexpr int ScrollOvershoot = 5;  // a mark dragged out of the window comes back this far inside

}  // namespace

void TMouseWaveSelect::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!FEditor.HasColumns() || button != TMouseButton::mbLeft || FDrag != Drag::Nothing) return;
    FDrag = TargetAt(x, y);
    switch (FDrag) {
        case Drag::Nothing: break;
        // The offset keeps a mark from jumping to the pointer: a line at 100 that is gripped at
        // 102 gives -2, so moving the pointer to 110 puts the line at 108.
        case Drag::Line: FGrabOffset = FEditor.FPositionPixel - x; break;
        case Drag::Min: FGrabOffset = FEditor.FPositionMinPixel - x; break;
        case Drag::Max: FGrabOffset = FEditor.FPositionMaxPixel - x; break;
        case Drag::Selection:
            FGrabOffset = 0;
            FAnchor = x;
            // A selection of one column starts and ends at the same byte, so a plain click removes
            // the block.
            cfDrawSelection(x, x, true);
    }
}

void TMouseWaveSelect::MouseMove(TShiftState, int x, int y) {
    if (!FEditor.HasColumns()) return;
    if (FDrag == Drag::Nothing) {
        const Drag target = TargetAt(x, y);
        const bool onMark = target != Drag::Nothing && target != Drag::Selection;
        FEditor.FImage->Cursor = onMark ? TCursor::crSizeWE : TCursor::crDefault;
        return;
    }
    x += FGrabOffset;
    ScrollToShow(x);
    if (FDrag == Drag::Line) return cfDrawLinePosition(x, false, true);
    if (FDrag != Drag::Selection) return cfDrawSelButton(FDrag == Drag::Min, x, false, true);
    // The pointer may be on either side of the anchor: dragging from 200 to 150 selects 150 to
    // 200.
    cfDrawSelection(std::min(FAnchor, x), std::max(FAnchor, x), true);
}

void TMouseWaveSelect::MouseUp(TMouseButton button, TShiftState, int x, int) {
    // The release of any button ends a drag, and a right one sets the line only if no drag was
    // under way.
    const bool idle = std::exchange(FDrag, Drag::Nothing) == Drag::Nothing;
    if (idle && button == TMouseButton::mbRight && FEditor.MouseCanSetPosition &&
        FEditor.HasColumns()) {
        cfDrawLinePosition(x, true, true);
    }
}

TMouseWaveSelect::Drag TMouseWaveSelect::TargetAt(int x, int y) const {
    if (FEditor.MouseCanSetPosition && cfMouseOnLinePosition(x, y)) return Drag::Line;
    if (FEditor.MouseCanSetPositionLimits) {
        if (cfMouseOnLinePositionMin(x, y)) return Drag::Min;
        if (cfMouseOnLinePositionMax(x, y)) return Drag::Max;
    }
    // The first test holds only for a pixel that has a column, so no selection starts in the side
    // margins.
    const bool onWave = x == FEditor.NearestColumnPixel(x) && FEditor.IsBetweenBands(y);
    return FEditor.MouseCanSetSelection && onWave ? Drag::Selection : Drag::Nothing;
}

void TMouseWaveSelect::ScrollToShow(int x) {
    Property<int>& scroll = FEditor.HorzScrollBar.Position;
    if (x > scroll + FEditor.Width) {
        // In a window 400 wide that is scrolled to 0, a mark at 420 scrolls it to 25 and so
        // appears at 395.
        scroll = x - FEditor.Width + ScrollOvershoot;
    } else if (x < scroll) {
        scroll = x - ScrollOvershoot;
    }
}

void TMouseWaveSelect::cfDrawLinePosition(int pixel, bool force, bool fromMouse) {
    FEditor.ChangeMarks([&] { FEditor.MoveLine(pixel, force, fromMouse); });
}

void TMouseWaveSelect::cfDrawSelButton(bool isMin, int pixel, bool force, bool fromMouse) {
    FEditor.ChangeMarks([&] { FEditor.MoveMarker(isMin, pixel, force, fromMouse); });
}

void TMouseWaveSelect::cfDrawSelection(int pixA, int pixB, bool fromMouse) {
    FEditor.ChangeMarks([&] { FEditor.MoveSelection(pixA, pixB, fromMouse); });
}

void TMouseWaveSelect::cfRemoveLinePosition() {
    FEditor.cfRemoveLinePosition();
}

void TMouseWaveSelect::cfAfterDraw(TObject*) {
    FEditor.cfAfterDraw();
}

int TMouseWaveSelect::cfRound(int pixel, int kind) const {
    using Snap = QXWaveEditor::Snap;
    const bool known = kind >= 0 && kind <= static_cast<int>(Snap::Last);
    // The kind arrives as a plain int, so it is checked before the cast.
    return known && FEditor.HasColumns() ? FEditor.cfRound(pixel, static_cast<Snap>(kind)) : 0;
}

bool TMouseWaveSelect::cfMouseOnLinePosition(int x, int y) const {
    return std::abs(x - FEditor.FPositionPixel) <= LineGrip && FEditor.IsBetweenBands(y);
}

bool TMouseWaveSelect::cfMouseOnLinePositionMin(int x, int y) const {
    return OnMarker(FEditor.FPositionMinPixel - x, y);
}

bool TMouseWaveSelect::cfMouseOnLinePositionMax(int x, int y) const {
    return OnMarker(x - FEditor.FPositionMaxPixel, y);
}

// `distance` counts outward from the marker's column. Each triangle widens toward the wave.
bool TMouseWaveSelect::OnMarker(int distance, int y) const {
    const int margin = FEditor.Margin();
    const auto inTriangle = [&](int fromEdge) {
        // With a margin of 8 and the lower limit's marker at pixel 100, the upper triangle is hit
        // from 95 to 100 at y = 5 and from 92 to 100 at y = 8, but not at y = 9.
        return distance <= fromEdge && fromEdge <= margin;
    };
    return margin > 0 && distance >= 0 && (inTriangle(y) || inTriangle(FEditor.FImage->Height - y));
}

}  // namespace marvix
