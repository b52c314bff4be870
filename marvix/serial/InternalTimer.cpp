/*
 * Raises a periodic event from the WM_TIMER messages of a hidden window, so ticks depend on the
 * thread handling messages.
 */
#include <marvix/foundation/Errors.h>
#include <marvix/serial/InternalTimer.h>

namespace marvix {

int TInternalTimer::SetEnabled(bool value) {
    constexpr WPARAM TimerID = 1;
    // A running timer is left alone, so a new Interval needs a switch off and on again.
    if (value == FEnabled) return 0;
    KillTimer(FWindow, TimerID);
    FEnabled = false;
    if (!value || Interval == 0 || !OnTimer) return 0;
    FEnabled = SetTimer(FWindow, TimerID, Interval);
    return FEnabled ? 0 : errors::OutOfMemory;
}

void TInternalTimer::WndProc(TMessage& message) {
    if (message.Msg == WM_TIMER) return Raise(OnTimer, this);
    message.Result = DefWindowProcA(FWindow, message.Msg, message.WParam, message.LParam);
}

void gfTimeCallBack(UINT, UINT, TInternalTimer* dwUser, DWORD, DWORD) {
    if (dwUser) Raise(dwUser->OnTimer, nullptr);
}

}  // namespace marvix
