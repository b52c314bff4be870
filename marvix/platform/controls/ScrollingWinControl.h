#pragma once

// A control with a window. The window is a bitmap in memory that takes messages, so it needs no
// screen. Whoever has one shows Surface() and sends the control what the user does.

#include <marvix/platform/controls/Control.h>

namespace marvix {

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;  ///< the control has taken a new size
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_HSCROLL = 0x0114;  ///< LParam is the position that the user has chosen
inline constexpr UINT WM_VSCROLL = 0x0115;

// The mouse. WParam has the MK_ bits of what is held, LParam is a PackPoint within the window.
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;

inline constexpr WPARAM MK_LBUTTON = 0x01;
inline constexpr WPARAM MK_RBUTTON = 0x02;
inline constexpr WPARAM MK_SHIFT = 0x04;
inline constexpr WPARAM MK_CONTROL = 0x08;
inline constexpr WPARAM MK_MBUTTON = 0x10;

/// Each coordinate is a signed number of 16 bits.
[[nodiscard]] constexpr LPARAM PackPoint(int x, int y) {
    return static_cast<LPARAM>(DWORD{static_cast<WORD>(y)} << 16 | static_cast<WORD>(x));
}

inline constexpr int SystemScrollBarSize = 16;

/// The horizontal scroll bar of a control. Its range is the width of the control's image.
class TControlScrollBar : public TPersistent {
public:
    explicit TControlScrollBar(TScrollingWinControl& control) : FControl(control) {}

    /// How many pixels of the image lie left of the window. It stays within 0..MaxPosition().
    Property<int> Position =
        Accessors<&TControlScrollBar::FPosition, &TControlScrollBar::SetPosition>(this);

    /// Whether the control may scroll. Even so, the bar shows only while there is a need for it.
    Property<bool> Visible =
        Accessors<&TControlScrollBar::FVisible, &TControlScrollBar::SetVisible>(this);

    /// Its height; 0 stands for SystemScrollBarSize.
    Property<int> Size = Accessors<&TControlScrollBar::FSize, &TControlScrollBar::SetSize>(this);

    /// The picture follows the thumb while it is dragged, not only when it is let go.
    bool Tracking = false;

    [[nodiscard]] int MaxPosition() const;
    [[nodiscard]] int Thickness() const { return FSize > 0 ? FSize : SystemScrollBarSize; }
    [[nodiscard]] bool IsShowing() const { return MaxPosition() > 0; }

private:
    friend class TScrollingWinControl;

    void SetPosition(int position);
    void SetVisible(bool visible);
    void SetSize(int size);

    TScrollingWinControl& FControl;
    int FPosition = 0;
    bool FVisible = true;
    int FSize = 0;
};

/// A window that scrolls sideways over a TImage and passes the mouse on to it.
class TScrollingWinControl : public TControl {
public:
    using TControl::TControl;
    ~TScrollingWinControl() override;

    /// Where its messages are sent. The window is made when this is first read.
    ReadOnly<HWND> Handle = Getter<&TScrollingWinControl::GetHandle>(this);

    TControlScrollBar HorzScrollBar{*this};

    void Invalidate() override;

    /// The window's pixels, without the scroll bar and painted up to date; null when it has none.
    /// They go on changing with the control.
    [[nodiscard]] HBITMAP Surface();

    /// A copy of Surface(): `control.Snapshot()->SaveToFile("picture.bmp")`.
    [[nodiscard]] std::unique_ptr<TBitmap> Snapshot();

    /// The shape that the pointer has where the latest mouse message found it.
    [[nodiscard]] TCursor CurrentCursor() const;

    /// For whoever shows the control: its pixels, size, visibility, scroll bar or cursor have
    /// changed. It comes often and in mid-operation, so the handler only takes note.
    std::function<void()> OnAppearanceChange;

protected:
    /// An override calls this one first.
    virtual void CreateHandle();

    /// Sends WM_DESTROY. A descendant that handles that message calls this in its destructor.
    void DestroyHandle();

    virtual void WndProc(TMessage& message);

    /// Paints now what Invalidate has asked for.
    void UpdateWindow();

    /// For drawing straight onto the window. Until that exists, the drawing goes nowhere.
    [[nodiscard]] HDC GetDC() const { return FContext; }

private:
    friend class TControlScrollBar;
    friend class TImage;

    HWND GetHandle();
    void SizeChanged() override;
    void CursorChanged() override { AppearanceChanged(); }
    void AppearanceChanged() const;
    [[nodiscard]] TImage* VisibleImage() const;
    void PassMouseOn(const TMessage& message);

    std::optional<UniqueWindow> FWindow;
    const HDC FContext = CreateCompatibleDC();
    TImage* FImage = nullptr;
    bool FInvalid = false;
    bool FMouseOnImage = false;
    bool FMouseCaptured = false;
};

}  // namespace marvix
