#pragma once

#include <marvix/platform/classes/Object.h>
#include <marvix/platform/loop/Windows.h>

namespace marvix {

/// A window timer on a hidden window of its own.
class TInternalTimer : public TObject {
public:
    ReadOnly<bool> Enabled = Getter<&TInternalTimer::FEnabled>(this);
    int Interval = 1000;  ///< milliseconds; read when the timer starts
    TNotifyEvent OnTimer;

    /// Nothing starts while Interval is 0 or OnTimer is unassigned. -50 when there is no timer.
    [[nodiscard]] int SetEnabled(bool value);

private:
    void WndProc(TMessage& message);

    bool FEnabled = false;
    const UniqueWindow FWindow{[this](TMessage& message) { WndProc(message); }};
};

/// One tick of `dwUser` with no sender, in the form of a multimedia timer's callback.
void gfTimeCallBack(UINT uTimerID, UINT uMsg, TInternalTimer* dwUser, DWORD dw1, DWORD dw2);

}  // namespace marvix
