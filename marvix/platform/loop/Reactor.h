#pragma once

#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/loop/HostDescriptor.h>

#include <map>

namespace marvix {

/// Runs the alarms and descriptor watches. The only place where the thread sleeps.
class Reactor {
public:
    static Reactor& Instance();

    /// Sleeps until a device has something to do or `limit` comes, then lets the devices do it.
    /// False when the clock is virtual and nothing can ever happen again.
    bool Turn(TimePoint limit);

    void Schedule(Alarm& alarm, TimePoint due);
    void Unschedule(Alarm& alarm);

    std::uint64_t AddWatch(int descriptor, std::function<void(Readiness)> callback);
    void SetInterest(std::uint64_t id, bool reading, bool writing);
    void RemoveWatch(std::uint64_t id);

    /// The descriptor for a foreign loop; it costs nothing until somebody has asked for it.
    int Descriptor();
    void WakeHostBy(TimePoint time);
    void RearmHost(TimePoint nextMessage);

private:
    struct Watch {
        int descriptor;
        short events;
        std::shared_ptr<std::function<void(Readiness)>> callback;
    };

    [[nodiscard]] TimePoint NextAlarm() const;
    [[nodiscard]] bool WantsAnyDescriptor() const;
    bool ServeDescriptors(TimePoint limit);
    void RunDueAlarms();
    void TellHostAbout(int descriptor);

    std::uint64_t FLastId = 0;
    std::map<Alarm::Slot, Alarm*> FAlarms;
    std::map<std::uint64_t, Watch> FWatches;
    std::optional<HostDescriptor> FHost;
};

}  // namespace marvix
