/*
 * Gives the window, message and timer calls their bodies by forwarding them to the one
 * MessageQueue, packing loose arguments into a Letter on the way.
 */
#include <marvix/platform/loop/MessageQueue.h>
#include <marvix/platform/loop/Windows.h>

#include <algorithm>

namespace marvix {

HWND AllocateHWnd(TWndMethod procedure) {
    return MessageQueue::Instance().AddWindow(std::move(procedure));
}

void DeallocateHWnd(HWND window) {
    MessageQueue::Instance().RemoveWindow(window);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MessageQueue::Instance().Send({window, {message, wParam, lParam}});
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MessageQueue::Instance().Post({window, {message, wParam, lParam}});
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

bool SetTimer(HWND window, WPARAM id, int milliseconds) {
    // Shorter intervals are raised, so 0 or a negative number gives a timer of 10 ms and not one
    // that is due without pause.
    constexpr Milliseconds Shortest = 10ms;
    return MessageQueue::Instance().StartTimer(window, id,
                                               std::max(Milliseconds(milliseconds), Shortest));
}

void KillTimer(HWND window, WPARAM id) {
    MessageQueue::Instance().StopTimer(window, id);
}

}  // namespace marvix
