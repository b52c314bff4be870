/*
 * Puts a package control on the screen as a Qt widget. Mouse and scroll bar input becomes window
 * messages, which pass through Send to the control. In return the control reports changes of
 * appearance, and RequestRefresh queues a Refresh that brings the widget and its scroll bar up to
 * date. The control may die first, so its use is guarded by Control().
 */
#include <marvix/desktop/ControlWidget.h>
#include <marvix/desktop/Pictures.h>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace marvix {
namespace {

constexpr int ArrowStep = 8;  // pixels

// Links a Qt button to its flag and its two messages. A button without an entry, such as a back
// button, sends no press or release.
constexpr struct {
    Qt::MouseButton button;
    WPARAM held;
    UINT down;
    UINT up;
} Buttons[] = {
    {Qt::LeftButton, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {Qt::RightButton, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {Qt::MiddleButton, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

}  // namespace

ControlWidget::ControlWidget(TScrollingWinControl& control, QWidget* parent)
    : QWidget(parent),
      FControl(control),
      FControlLife(control.WatchLifetime()),
      FScrollBar(new QScrollBar(Qt::Horizontal, this)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FScrollBar->setSingleStep(ArrowStep);
    FScrollBar->setCursor(Qt::ArrowCursor);
    connect(FScrollBar, &QScrollBar::valueChanged, this,
            [this](int position) { Send(WM_HSCROLL, 0, position); });
    control.OnAppearanceChange = [this] { RequestRefresh(); };
    Refresh();
}

ControlWidget::~ControlWidget() {
    if (Control()) FControl.OnAppearanceChange = nullptr;
}

TScrollingWinControl* ControlWidget::Control() const {
    // The lifetime is tested first, because the reference must not be touched once it has expired.
    return FControlLife.expired() || FControl.IsDestroying() ? nullptr : &FControl;
}

QSize ControlWidget::sizeHint() const {
    return Control() ? QSize(FControl.Width, FControl.Height) : QSize();
}

void ControlWidget::RequestRefresh() {
    // Many changes in a row lead to one queued refresh.
    if (std::exchange(FRefreshRequested, true)) return;
    QMetaObject::invokeMethod(this, &ControlWidget::Refresh, Qt::QueuedConnection);
}

void ControlWidget::Refresh() {
    // Cleared first, so a change during the refresh can queue another.
    FRefreshRequested = false;
    update();
    const bool visible = Control() && FControl.Visible;
    FScrollBar->setVisible(visible && FControl.HorzScrollBar.IsShowing());
    setCursor(ToQt(visible ? FControl.CurrentCursor() : TCursor::crDefault));
    if (!visible) return;
    if (sizeHint() != size()) updateGeometry();

    const TControlScrollBar& bar = FControl.HorzScrollBar;
    // Setting the range or the value would otherwise emit valueChanged and send the control a
    // scroll message that no user caused.
    const QSignalBlocker notByTheUser(FScrollBar);
    // The bar lies along the bottom edge: with a height of 200 and a thickness of 16 it starts at
    // 184.
    FScrollBar->setGeometry(0, FControl.Height - bar.Thickness(), FControl.Width, bar.Thickness());
    FScrollBar->setTracking(bar.Tracking);
    FScrollBar->setPageStep(FControl.Width);
    FScrollBar->setMaximum(bar.MaxPosition());
    // During a drag the slider stays under the user's hand, even if the control's position lags
    // behind.
    if (!FScrollBar->isSliderDown()) FScrollBar->setValue(bar.Position);
}

void ControlWidget::paintEvent(QPaintEvent*) {
    if (!Control() || !FControl.Visible) return;
    if (const HBITMAP surface = FControl.Surface()) QPainter(this).drawImage(0, 0, ToQt(*surface));
}

void ControlWidget::resizeEvent(QResizeEvent*) {
    if (Control()) FControl.SetSize(width(), height());
}

void ControlWidget::wheelEvent(QWheelEvent* event) {
    // Unless the scroll bar accepts the event, it goes on to the parent widget.
    event->ignore();
    if (FScrollBar->isVisible()) FScrollBar->event(event);
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    for (const auto& button : Buttons) {
        if (event->button() == button.button) return SendMouse(button.down, *event);
    }
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    SendMouse(WM_MOUSEMOVE, *event);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    for (const auto& button : Buttons) {
        if (event->button() == button.button) return SendMouse(button.up, *event);
    }
}

// Qt leaves a released button out of buttons(), so letting go of the left button with Shift down
// sends MK_SHIFT alone.
void ControlWidget::SendMouse(UINT message, const QMouseEvent& event) {
    WPARAM held = 0;
    if (event.modifiers() & Qt::ShiftModifier) held |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier) held |= MK_CONTROL;
    for (const auto& button : Buttons) {
        if (event.buttons() & button.button) held |= button.held;
    }
    Send(message, held, PackPoint(event.pos().x(), event.pos().y()));
}

void ControlWidget::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Control() || !FControl.Visible) return;
    try {
        SendMessage(FControl.Handle, message, wParam, lParam);
    } catch (...) {
        Application.HandleException(nullptr);  // a handler's exception must not pass through Qt
    }
}

}  // namespace marvix
