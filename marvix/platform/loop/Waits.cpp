#include <marvix/platform/loop/Reactor.h>
#include <marvix/platform/loop/Waits.h>

#include <algorithm>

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

bool WaitForSingleObject(const Event& event, Duration timeout) {
    return WaitUntil([&] { return event.IsSet(); }, timeout);
}

std::optional<int> WaitForMultipleObjects(std::initializer_list<const Event*> events,
                                          Duration timeout) {
    const auto firstSet = [&] { return std::ranges::find_if(events, &Event::IsSet); };
    if (!WaitUntil([&] { return firstSet() != events.end(); }, timeout)) return std::nullopt;
    return static_cast<int>(firstSet() - events.begin());
}

}  // namespace marvix
