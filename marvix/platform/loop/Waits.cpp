#include <marvix/platform/loop/Reactor.h>
#include <marvix/platform/loop/Waits.h>

namespace marvix {

bool WaitUntil(const std::function<bool()>& done, Duration timeout) {
    const TimePoint deadline = DeadlineAfter(timeout);
    if (done()) return true;
    // At least one turn, so that even a wait of no time looks at the devices.
    while (Reactor::Instance().Turn(deadline)) {
        if (done()) return true;
        if (Clock::now() >= deadline) break;
    }
    return false;
}

void Sleep(Duration interval) {
    WaitUntil([] { return false; }, interval);
}

}  // namespace marvix
