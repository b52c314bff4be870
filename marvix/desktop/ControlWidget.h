#pragma once

#include <marvix/platform/controls/ScrollingWinControl.h>

#include <QWidget>

class QScrollBar;

namespace marvix {

/// Shows one of the package's controls in a Qt window, with its scroll bar, cursor and mouse.
///
/// The control takes the size of the widget, and asks for its own through sizeHint. It is not
/// owned, and is shown by one widget at a time. If it is destroyed first, the widget goes blank.
class ControlWidget : public QWidget {
public:
    explicit ControlWidget(TScrollingWinControl& control, QWidget* parent = nullptr);
    ~ControlWidget() override;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Null once it has been destroyed.
    [[nodiscard]] TScrollingWinControl* Control() const;

    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    void SendMouse(UINT message, const QMouseEvent& event);
    void RequestRefresh();
    void Refresh();

    TScrollingWinControl& FControl;
    const std::weak_ptr<const void> FControlLife;
    QScrollBar* const FScrollBar;
    bool FRefreshRequested = false;
};

}  // namespace marvix
