#pragma once

// Components that take up room on a screen, whether or not there is one.

#include <marvix/platform/classes/Component.h>
#include <marvix/platform/drawing/Graphics.h>
#include <marvix/platform/loop/Application.h>

namespace marvix {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

/// The keys and buttons that are held down.
enum class TShiftFlag { ssShift, ssCtrl, ssLeft, ssRight, ssMiddle };
using TShiftState = Set<TShiftFlag>;

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

class TControl : public TComponent {
public:
    using TComponent::TComponent;

    /// A negative side counts as 0.
    void SetSize(int width, int height);

    /// Has it painted again, the next time that messages are pumped or its picture is asked for.
    virtual void Invalidate() = 0;

    Property<int> Width = Accessors<&TControl::FWidth, &TControl::SetWidth>(this);
    Property<int> Height = Accessors<&TControl::FHeight, &TControl::SetHeight>(this);
    Property<bool> Visible = Accessors<&TControl::FVisible, &TControl::SetVisible>(this);

    /// The shape of the pointer while it is over this control.
    Property<TCursor> Cursor = Accessors<&TControl::FCursor, &TControl::SetCursor>(this);

protected:
    virtual void SizeChanged() { Invalidate(); }
    virtual void CursorChanged() = 0;

private:
    void SetWidth(int width) { SetSize(width, FHeight); }
    void SetHeight(int height) { SetSize(FWidth, height); }
    void SetVisible(bool visible);
    void SetCursor(TCursor cursor);

    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    TCursor FCursor = TCursor::crDefault;
};

class TScrollingWinControl;

/// Shows a picture, unstretched, at the top left of what its parent scrolls over. The points of its
/// mouse events are in the picture's pixels; while the left button is held they may lie outside.
class TImage : public TControl {
public:
    /// `parent` also owns it, and shows one image only.
    explicit TImage(TScrollingWinControl& parent);
    ~TImage() override;

    void Invalidate() override;

    /// A change shows after Invalidate.
    TPicture Picture;

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

private:
    void CursorChanged() override;

    TScrollingWinControl& FParent;
};

}  // namespace marvix
