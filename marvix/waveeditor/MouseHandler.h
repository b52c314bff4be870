#pragma once

#include <marvix/platform/controls/Control.h>

namespace marvix {

class QXWaveEditor;

/// What the mouse does in a wave editor. Points and pixels are those of the editor's whole view,
/// however far it is scrolled.
class TMouseHandler : public TObject {
public:
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void MouseMove(TShiftState shift, int x, int y) = 0;
};

/// The editor's own handler. The left button drags the position line or a limit marker, or else
/// selects a block; the right button puts the line where it is let go.
class TMouseWaveSelect : public TMouseHandler {
public:
    explicit TMouseWaveSelect(QXWaveEditor* editor) : FEditor(*editor) {}

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

    // These move a mark to a pixel, or as near as it may go. With `force` it is drawn even if it
    // stays. With `fromMouse` its value follows it, and the editor raises its events; one of those
    // may replace this handler.

    void cfDrawLinePosition(int pixel, bool force, bool fromMouse);
    void cfDrawSelButton(bool isMin, int pixel, bool force, bool fromMouse);
    void cfDrawSelection(int pixA, int pixB, bool fromMouse);

    /// Takes the line off the window, and puts it back with the markers.
    void cfRemoveLinePosition();
    void cfAfterDraw(TObject* sender);

    /// The first (`kind` 0), middle (1) or last (2) of the pixels that show the same byte as
    /// `pixel`; 0 for another kind, and in a view without columns.
    [[nodiscard]] int cfRound(int pixel, int kind) const;

    [[nodiscard]] bool cfMouseOnLinePosition(int x, int y) const;
    [[nodiscard]] bool cfMouseOnLinePositionMin(int x, int y) const;
    [[nodiscard]] bool cfMouseOnLinePositionMax(int x, int y) const;

private:
    enum class Drag { Nothing, Line, Min, Max, Selection };

    [[nodiscard]] Drag TargetAt(int x, int y) const;
    [[nodiscard]] bool OnMarker(int distance, int y) const;
    void ScrollToShow(int x);

    QXWaveEditor& FEditor;
    Drag FDrag = Drag::Nothing;
    int FGrabOffset = 0;  // from the pointer to the mark that it holds
    int FAnchor = 0;      // where a selection began
};

}  // namespace marvix
