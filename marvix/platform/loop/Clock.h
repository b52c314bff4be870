#pragma once

#include <chrono>

namespace marvix {

using namespace std::chrono_literals;

/// The clock of every deadline. It never goes back, and it stands still between waits while a
/// VirtualClock exists.
struct Clock {
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock>;
    static constexpr bool is_steady = true;

    static time_point now();
};

using Duration = Clock::duration;
using TimePoint = Clock::time_point;
using Milliseconds = std::chrono::milliseconds;

inline constexpr Duration Forever = Duration::max();
inline constexpr TimePoint Never = TimePoint::max();

[[nodiscard]] inline TimePoint DeadlineAfter(Duration interval) {
    return interval == Forever ? Never : Clock::now() + interval;
}

/// While one exists, a wait does not sleep: the clock jumps to the next thing that is due.
/// Time-outs of minutes then pass in moments, in the same order on every run.
///
/// Descriptors are still served whenever they are ready, but nothing waits for them while anything
/// else is due, so a real device or another process needs the real clock.
class VirtualClock {
public:
    VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
    ~VirtualClock();

    [[nodiscard]] static bool InUse();

private:
    friend class Reactor;
    static void AdvanceTo(TimePoint time);
};

}  // namespace marvix
