#pragma once

// The upper of the loop's two levels: windows and their messages, through which components hear of
// everything. Posted messages and timers are dispatched only where somebody pumps (Application.h).

#include <marvix/platform/base/System.h>

#include <cstdint>
#include <functional>

namespace marvix {

/// 0 is no window. Handles are never reused, so a stale one reaches nobody.
using HWND = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr UINT EM_REPLACESEL = 0x00C2;  ///< LParam points to zero-terminated text
inline constexpr UINT WM_TIMER = 0x0113;       ///< WParam is the timer's identifier
inline constexpr UINT WM_USER = 0x0400;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage&)>;

[[nodiscard]] HWND AllocateHWnd(TWndMethod procedure);

/// Also kills the window's timers and drops the messages that wait for it. A window may be
/// destroyed from inside its own procedure.
void DeallocateHWnd(HWND window);

/// Owns a hidden window.
class UniqueWindow {
public:
    explicit UniqueWindow(TWndMethod procedure) : FHandle(AllocateHWnd(std::move(procedure))) {}
    UniqueWindow(const UniqueWindow&) = delete;
    UniqueWindow& operator=(const UniqueWindow&) = delete;
    ~UniqueWindow() { DeallocateHWnd(FHandle); }

    operator HWND() const { return FHandle; }

private:
    HWND FHandle;
};

/// Calls the window's procedure now and returns its result; 0 when there is no such window.
/// An exception of the procedure reaches the caller.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// Queues a message. False when there is no such window.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// What a hidden window does with a message that it does not know: nothing, answering 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// Starts or restarts a timer that sends WM_TIMER every `milliseconds` (10 at least). Ticks that
/// nobody pumped in time are merged into one. False when there is no such window.
[[nodiscard]] bool SetTimer(HWND window, WPARAM id, int milliseconds);

/// No tick arrives after this call, not even one that was already due.
void KillTimer(HWND window, WPARAM id);

}  // namespace marvix
