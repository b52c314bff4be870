/*
 * Connects the package's global hooks to Qt for the life of a Desktop. Creating Bridges installs
 * the loop, cursor, clipboard and dialog hooks, and destroying it takes them back in reverse
 * order.
 */
#include <marvix/desktop/ClipboardBridge.h>
#include <marvix/desktop/Desktop.h>
#include <marvix/desktop/Dialogs.h>
#include <marvix/desktop/Pictures.h>
#include <marvix/platform/loop/Application.h>

#include <QCursor>
#include <QGuiApplication>
#include <QSocketNotifier>

namespace marvix {
namespace {

// Lets either event loop drive the other: Qt's notifier runs the package's messages, and a pumping
// component runs Qt's events through the hook.
class LoopBridge {
public:
    LoopBridge() {
        QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] {
            FCalledByQt = true;
            Application.ProcessMessages();
        });
    }

private:
    void HandleQtEvents(bool wait) {
        // Only the first call after Qt's notification is skipped. If a handler then pumps by
        // itself, later calls do process Qt's events, so windows stay alive.
        if (std::exchange(FCalledByQt, false)) return;  // Qt is in the middle of doing just that
        QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents
                                             : QEventLoop::AllEvents);
    }

    QSocketNotifier FNotifier{Application.PollDescriptor(), QSocketNotifier::Read};
    bool FCalledByQt = false;
    ScopedValue<decltype(Application.OnHostEvents)> FHook{
        Application.OnHostEvents, [this](bool wait) { HandleQtEvents(wait); }};
};

class CursorBridge {
public:
    ~CursorBridge() { Show(TCursor::crDefault); }

private:
    void Show(TCursor cursor) {
        const bool overrides = cursor != TCursor::crDefault;
        // Qt stacks override cursors. Removing the old one before adding the next keeps at most
        // one entry from here.
        if (std::exchange(FOverrides, overrides)) QGuiApplication::restoreOverrideCursor();
        if (overrides) QGuiApplication::setOverrideCursor(ToQt(cursor));
    }

    bool FOverrides = false;
    ScopedValue<decltype(Screen.OnCursorChange)> FHook{Screen.OnCursorChange,
                                                       [this](TCursor cursor) { Show(cursor); }};
};

}  // namespace

struct Desktop::Bridges {
    ~Bridges() { SetFieldDialogHook(std::move(previousFieldDialog)); }

    LoopBridge loop;
    CursorBridge cursor;
    ClipboardBridge clipboard;
    ScopedValue<decltype(Application.OnMessageBox)> messageBox{Application.OnMessageBox,
                                                               RunMessageBox};
    FieldDialogHook previousFieldDialog = SetFieldDialogHook(RunFieldDialog);
};

Desktop::Desktop() : FBridges(std::make_unique<Bridges>()) {}

// Defined here because unique_ptr needs the complete Bridges to delete it.
Desktop::~Desktop() = default;

bool Desktop::HasScreen() {
    // A variable that is set but empty does not count. QT_QPA_PLATFORM=offscreen is enough without
    // a display.
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace marvix
