#include <marvix/platform/controls/ScrollingWinControl.h>

#include <algorithm>

namespace marvix {
namespace {

struct ButtonMessages {
    TMouseButton button;
    UINT down;
    UINT up;
};

constexpr ButtonMessages Buttons[] = {
    {TMouseButton::mbLeft, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {TMouseButton::mbRight, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {TMouseButton::mbMiddle, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

TShiftState ShiftStateOf(WPARAM keys) {
    using enum TShiftFlag;
    constexpr std::pair<WPARAM, TShiftFlag> Flags[] = {
        {MK_SHIFT, ssShift},   {MK_CONTROL, ssCtrl},   {MK_LBUTTON, ssLeft},
        {MK_RBUTTON, ssRight}, {MK_MBUTTON, ssMiddle},
    };
    TShiftState state;
    for (const auto& [bit, flag] : Flags) {
        if (keys & bit) state.Include(flag);
    }
    return state;
}

}  // namespace

int TControlScrollBar::MaxPosition() const {
    const TImage* image = FControl.VisibleImage();
    return FVisible && image ? std::max(image->Width - FControl.Width, 0) : 0;
}

void TControlScrollBar::SetPosition(int position) {
    if (std::exchange(FPosition, position) != position) FControl.Invalidate();
}

void TControlScrollBar::SetVisible(bool visible) {
    if (std::exchange(FVisible, visible) != visible) FControl.Invalidate();
}

void TControlScrollBar::SetSize(int size) {
    if (std::exchange(FSize, size) != size) FControl.Invalidate();
}

TScrollingWinControl::~TScrollingWinControl() {
    BeforeDestruction();
    delete FImage;  // while it still has a parent to take leave of
}

HWND TScrollingWinControl::GetHandle() {
    if (!FWindow && !IsDestroying()) CreateHandle();
    return FWindow ? HWND{*FWindow} : 0;
}

void TScrollingWinControl::CreateHandle() {
    FWindow.emplace([this](TMessage& message) { WndProc(message); });
    FContext->OnDrawn = [this] { AppearanceChanged(); };
    Invalidate();
}

void TScrollingWinControl::DestroyHandle() {
    if (FWindow) SendMessage(*FWindow, WM_DESTROY, 0, 0);
    FWindow.reset();
    *FContext = {};
    AppearanceChanged();
    FInvalid = false;
}

void TScrollingWinControl::WndProc(TMessage& message) {
    if (message.Msg == WM_PAINT) UpdateWindow();
    if (message.Msg == WM_HSCROLL) HorzScrollBar.Position = static_cast<int>(message.LParam);
    if (message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_MBUTTONUP) PassMouseOn(message);
}

void TScrollingWinControl::SizeChanged() {
    Invalidate();
    if (FWindow) SendMessage(*FWindow, WM_SIZE, 0, 0);
}

void TScrollingWinControl::Invalidate() {
    // Whatever changes the range of the scroll bar comes through here.
    HorzScrollBar.FPosition = std::clamp(HorzScrollBar.FPosition, 0, HorzScrollBar.MaxPosition());
    if (FWindow && !std::exchange(FInvalid, true)) PostMessage(*FWindow, WM_PAINT, 0, 0);
    AppearanceChanged();
}

void TScrollingWinControl::UpdateWindow() {
    if (!std::exchange(FInvalid, false)) return;
    const int height = Height - (HorzScrollBar.IsShowing() ? HorzScrollBar.Thickness() : 0);
    HBITMAP& surface = FContext->Bitmap;
    if (!surface || surface->Width() != Width || surface->Height() != height) {
        surface = DibSection::Create(Width, height);
    }
    TCanvas canvas(FContext);
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({0, 0, Width, height});
    if (const TImage* image = VisibleImage()) {
        canvas.Draw(-HorzScrollBar.Position, 0, image->Picture.Graphic);
    }
}

HBITMAP TScrollingWinControl::Surface() {
    GetHandle();
    UpdateWindow();
    return FContext->Bitmap;
}

std::unique_ptr<TBitmap> TScrollingWinControl::Snapshot() {
    auto picture = std::make_unique<TBitmap>();
    if (const HBITMAP surface = Surface()) picture->Handle = surface->Clone();
    return picture;
}

TCursor TScrollingWinControl::CurrentCursor() const {
    return FMouseOnImage && FImage ? FImage->Cursor.Get() : Cursor.Get();
}

void TScrollingWinControl::AppearanceChanged() const {
    if (OnAppearanceChange) OnAppearanceChange();
}

TImage* TScrollingWinControl::VisibleImage() const {
    return FImage && FImage->Visible ? FImage : nullptr;
}

void TScrollingWinControl::PassMouseOn(const TMessage& message) {
    const int x = static_cast<std::int16_t>(message.LParam) + HorzScrollBar.Position;
    const int y = static_cast<std::int16_t>(message.LParam >> 16);
    TImage* const image = VisibleImage();
    const bool onImage =
        image && (FMouseCaptured || (x >= 0 && x < image->Width && y >= 0 && y < image->Height));
    if (std::exchange(FMouseOnImage, onImage) != onImage) AppearanceChanged();
    if (message.Msg == WM_LBUTTONDOWN) FMouseCaptured = onImage;
    if (message.Msg == WM_LBUTTONUP) FMouseCaptured = false;
    if (!onImage) return;

    const TShiftState shift = ShiftStateOf(message.WParam);
    if (message.Msg == WM_MOUSEMOVE) return Raise(image->OnMouseMove, image, shift, x, y);
    for (const auto& [button, down, up] : Buttons) {
        if (message.Msg == down) return Raise(image->OnMouseDown, image, button, shift, x, y);
        if (message.Msg == up) return Raise(image->OnMouseUp, image, button, shift, x, y);
    }
}

}  // namespace marvix
