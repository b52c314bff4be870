#include <marvix/platform/loop/Clock.h>

#include <algorithm>

namespace marvix {
namespace {

int virtualClocks = 0;
TimePoint virtualNow;
Duration leadOverHost;  // what virtual clocks have gained, kept so that time never goes back

TimePoint HostNow() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return TimePoint(std::chrono::duration_cast<Duration>(sinceBoot));
}

}  // namespace

TimePoint Clock::now() {
    return VirtualClock::InUse() ? virtualNow : HostNow() + leadOverHost;
}

VirtualClock::VirtualClock() {
    // From a whole second, so that whatever aligns itself to the clock does so alike on every run.
    if (!InUse()) virtualNow = std::chrono::ceil<std::chrono::seconds>(Clock::now());
    ++virtualClocks;
}

VirtualClock::~VirtualClock() {
    if (--virtualClocks == 0) leadOverHost = virtualNow - HostNow();
}

bool VirtualClock::InUse() {
    return virtualClocks > 0;
}

void VirtualClock::AdvanceTo(TimePoint time) {
    virtualNow = std::max(virtualNow, time);
}

}  // namespace marvix
