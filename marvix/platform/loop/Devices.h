#pragma once

// The lower of the loop's two levels: how drivers make progress.
//
// These callbacks run inside every wait, including the waits of a component that must not be
// re-entered. So they never wait, and never call a component: they post it a message or set a
// flag. A callback may destroy the object that called it.

#include <marvix/platform/loop/Clock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace marvix {

/// Calls back once, at a time of the Clock. Alarms due together run in the order they were set.
class Alarm {
public:
    explicit Alarm(std::function<void()> callback);
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm();

    /// Replaces any earlier setting. The callback never runs inside this call.
    void At(TimePoint due);
    void After(Duration delay) { At(DeadlineAfter(delay)); }
    void Cancel();
    [[nodiscard]] bool IsSet() const { return FSlot.has_value(); }

private:
    friend class Reactor;
    using Slot = std::pair<TimePoint, std::uint64_t>;

    std::shared_ptr<std::function<void()>> FCallback;
    std::optional<Slot> FSlot;
};

struct Readiness {
    bool readable = false;
    bool writable = false;
    bool failed = false;  ///< hung up or in error; reported whenever anything is wanted
};

/// Calls back for as long as a descriptor is ready for what is wanted. A callback that leaves it
/// ready must stop wanting it, or the loop never sleeps. Destroy the watch before the descriptor.
class DescriptorWatch {
public:
    DescriptorWatch(int descriptor, std::function<void(Readiness)> callback);
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;
    ~DescriptorWatch();

    /// Nothing is wanted at first.
    void Want(bool reading, bool writing);

private:
    std::uint64_t FId;
};

}  // namespace marvix
