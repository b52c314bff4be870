/*
 * Ties the editor to its window, its mouse handler and the clipboard viewer chain, from
 * construction to destruction. The constructor prepares the image and joins the chain through
 * HiddenWindow; CreateHandle adds a default mouse handler if there is none and marks the window
 * ready, and WM_DESTROY undoes both. Clipboard messages are dealt with in cfWndProc, and the
 * image's mouse events go to whatever ActiveMouseHandler returns, or nowhere if that is null.
 */
#include <marvix/platform/classes/Palette.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

namespace marvix {
namespace {

constexpr int MaxMarginSize = 15;

}  // namespace

void UnitQXWaveEditor::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXWaveEditor>()});
}

QXWaveEditor::QXWaveEditor(TComponent* owner) : TCMP_ComponentVCL2(owner) {
    SetSize(400, 100);
    HorzScrollBar.Tracking = true;
    HorzScrollBar.Visible = false;

    FImage->Visible = false;
    FImage->OnMouseDown = std::bind_front(&QXWaveEditor::ImageMouseDown, this);
    FImage->OnMouseMove = std::bind_front(&QXWaveEditor::ImageMouseMove, this);
    FImage->OnMouseUp = std::bind_front(&QXWaveEditor::ImageMouseUp, this);
    FImage->Picture.Graphic = &FViewBitmap;
    // The hook goes on the object that the picture holds after the assignment, so it has to be set
    // after it.
    static_cast<TQXGraphic*>(FImage->Picture.Graphic.Get())->OnAfterDraw = [this](TObject*) {
        cfAfterDraw();
    };

    // The call returns the window that was first in the chain. Clipboard messages must be passed
    // on to it, or the viewers behind this one would miss them.
    FNextClipboardViewer = SetClipboardViewer(HiddenWindow);
}

QXWaveEditor::~QXWaveEditor() {
    BeforeDestruction();
    // The handle goes while this body runs, because virtual calls still reach this class's WndProc
    // here.
    DestroyHandle();
    ChangeClipboardChain(HiddenWindow, FNextClipboardViewer);
}

void QXWaveEditor::CreateHandle() {
    TCMP_ComponentVCL2::CreateHandle();
    // A handler set earlier is kept. WM_DESTROY drops it, so a window created again gets the
    // default one unless another is set first.
    if (!FMouseHandler) SetMouseHandler(std::make_unique<TMouseWaveSelect>(this));
    FHandleReady = true;
    Resized();
}

void QXWaveEditor::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_SIZE: TCMP_ComponentVCL2::WndProc(message); return Resized();
        case WM_HSCROLL:
        case WM_VSCROLL:
            TCMP_ComponentVCL2::WndProc(message);
            if (!cfGetDM()) UpdateWindow();
            return;
        case WM_DESTROY:
            FHandleReady = false;
            FMouseHandler.reset();
            [[fallthrough]];
        default: TCMP_ComponentVCL2::WndProc(message);
    }
}

void QXWaveEditor::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL2::cfWndProc(message);
    if (message.Msg == WM_DRAWCLIPBOARD) {
        // The event may destroy the editor, so the next window is noted beforehand. If the editor
        // survives, the member is read again, since the chain may have changed meanwhile.
        const HWND next = FNextClipboardViewer;
        const auto life = WatchLifetime();
        if (!IsDestroying()) Raise(OnEditChange, this);
        SendMessage(life.expired() ? next : FNextClipboardViewer, WM_DRAWCLIPBOARD, 0, 0);
    } else if (message.Msg != WM_CHANGECBCHAIN) {
        message.Result = DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
    } else if (message.WParam == FNextClipboardViewer) {
        // WParam names the window that leaves the chain, and LParam the one after it.
        FNextClipboardViewer = static_cast<HWND>(message.LParam);
    } else {
        SendMessage(FNextClipboardViewer, message.Msg, message.WParam, message.LParam);
    }
}

void QXWaveEditor::cfSetInRangeBackColor(TColor color) {
    if (std::exchange(FInRangeBackColor, color) != color) Resized();
}

void QXWaveEditor::cfSetMarginColor(TColor color) {
    if (std::exchange(FMarginColor, color) != color) Resized();
}

void QXWaveEditor::cfSetMarginSize(int size) {
    // A size of 16 is refused with a message and the old one stays; 15 is accepted.
    if (size > MaxMarginSize) return ShowMessage("Margin's Size cannot be greater than 15");
    if (std::exchange(FMarginSize, size) != size) Resized();
}

void QXWaveEditor::SetMouseHandler(std::unique_ptr<TMouseHandler> handler) {
    FMouseHandler = std::move(handler);
}

// The caller's share keeps the handler alive if an event that it causes replaces it.
std::shared_ptr<TMouseHandler> QXWaveEditor::ActiveMouseHandler() const {
    return IsDestroying() ? nullptr : FMouseHandler;
}

void QXWaveEditor::ImageMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    if (const auto handler = ActiveMouseHandler()) handler->MouseDown(button, shift, x, y);
}

void QXWaveEditor::ImageMouseMove(TObject*, TShiftState shift, int x, int y) {
    if (const auto handler = ActiveMouseHandler()) handler->MouseMove(shift, x, y);
}

void QXWaveEditor::ImageMouseUp(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    if (const auto handler = ActiveMouseHandler()) handler->MouseUp(button, shift, x, y);
}

}  // namespace marvix
