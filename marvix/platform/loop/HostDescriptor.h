#pragma once

#include <marvix/platform/base/UniqueDescriptor.h>
#include <marvix/platform/loop/Clock.h>

namespace marvix {

/// One descriptor that is readable when a watched descriptor is ready or a set time has come: all
/// that a foreign event loop needs to know about ours.
class HostDescriptor {
public:
    HostDescriptor();

    [[nodiscard]] int Get() const { return FEpoll.Get(); }

    /// `events` as for poll(); none stops watching.
    void Watch(int descriptor, short events);
    void WakeAt(TimePoint time);
    void WakeNoLaterThan(TimePoint time);

private:
    UniqueDescriptor FEpoll;
    UniqueDescriptor FTimer;
    TimePoint FWakeTime = Never;
};

/// The time left until `time`, at least zero.
[[nodiscard]] timespec TimeLeftUntil(TimePoint time);

}  // namespace marvix
