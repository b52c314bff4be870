#pragma once

#include <marvix/platform/base/Scope.h>
#include <marvix/platform/base/Strings.h>
#include <marvix/platform/loop/Clock.h>

#include <exception>
#include <functional>

namespace marvix {

class TObject;

/// Pumps the messages of the thread on which the components live. Any handler may pump in turn.
class TApplication {
public:
    /// Dispatches what is due now and returns; what that makes due waits for the next call.
    /// It never sleeps, so it does not move a virtual clock: to wait, use the calls below.
    void ProcessMessages();

    /// Sleeps until a message is due, a device has run or `limit` has passed, then processes
    /// messages. False when the clock is virtual and nothing can ever happen again.
    bool HandleMessage(Duration limit = Forever);

    /// Pumps until `done`. False when the time ran out first.
    bool RunUntil(const std::function<bool()>& done, Duration timeout = Forever);
    void RunFor(Duration interval);

    /// Pumps until Terminate is called. It can be run again afterwards.
    void Run();
    void Terminate() { FTerminated = true; }

    /// For another event loop: call ProcessMessages whenever this descriptor is readable.
    [[nodiscard]] int PollDescriptor();

    /// For another event loop, so that its windows live on while a component pumps: handles that
    /// loop's events. With `wait` it first sleeps until there is one, PollDescriptor's included.
    std::function<void(bool wait)> OnHostEvents;

    /// Inside a catch block: hands the exception to OnException, or else shows its text.
    /// Exceptions that leave the handler of a pumped message come here too.
    void HandleException(TObject* sender) const;

    std::function<void(TObject* sender, const std::exception& exception)> OnException;

    /// Shows the message boxes. Unassigned, their texts go to standard error.
    std::function<void(const AnsiString& text)> OnMessageBox;

private:
    bool FTerminated = false;
};

extern TApplication Application;

void ShowMessage(const AnsiString& text);

enum class TCursor { crDefault = 0, crSizeWE = -9, crHourGlass = -11 };

class TScreen {
public:
    [[nodiscard]] TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);

    /// For whoever shows the cursor.
    std::function<void(TCursor)> OnCursorChange;

private:
    TCursor FCursor = TCursor::crDefault;
};

extern TScreen Screen;

/// Shows the hourglass until the result goes out of scope.
[[nodiscard]] inline auto ShowHourGlass() {
    const TCursor previous = Screen.Cursor();
    Screen.SetCursor(TCursor::crHourGlass);
    return Finally([previous] { Screen.SetCursor(previous); });
}

}  // namespace marvix
