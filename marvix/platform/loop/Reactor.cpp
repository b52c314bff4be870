/*
 * Sleeps until a descriptor is ready or a moment comes, then runs the callbacks of ready
 * descriptors, followed by those of due alarms. Turn ties the steps together: it takes the earlier
 * of its limit and the next alarm, polls until then and ends with RunDueAlarms. Under the virtual
 * clock a poll that finds nothing ready makes time jump instead of passing. Alarms and watches
 * draw their ids from one rising counter. Once Descriptor has created the host descriptor, changes
 * of alarms and interests are passed on to it as well.
 */
#include <marvix/platform/loop/Reactor.h>

#include <poll.h>

#include <algorithm>
#include <vector>

namespace marvix {

Reactor& Reactor::Instance() {
    static Reactor reactor;
    return reactor;
}

bool Reactor::Turn(TimePoint limit) {
    const TimePoint wake = std::min(limit, NextAlarm());
    if (!VirtualClock::InUse()) {
        ServeDescriptors(wake);
    } else if (wake != Never) {
        // What is ready now belongs to the present moment, so the clock jumps only when this poll
        // without waiting served nothing. With the clock at 5 s, a limit of 7 s and an alarm at 8
        // s, it jumps to 7 s and the alarm stays.
        if (!ServeDescriptors(Clock::now())) VirtualClock::AdvanceTo(wake);
    } else if (WantsAnyDescriptor()) {
        // No moment to jump to, so this is a real sleep that a descriptor has to end.
        ServeDescriptors(Never);
    } else {
        return false;
    }
    RunDueAlarms();
    return true;
}

TimePoint Reactor::NextAlarm() const {
    return FAlarms.empty() ? Never : FAlarms.begin()->first.first;
}

// The alarm must not be scheduled already: its old entry would stay in the map while FSlot forgets
// it. Slots sort by time and then id, so alarms for the same moment run in the order they were
// set.
void Reactor::Schedule(Alarm& alarm, TimePoint due) {
    alarm.FSlot = {std::max(due, Clock::now()), ++FLastId};
    FAlarms.emplace(*alarm.FSlot, &alarm);
    WakeHostBy(due);
}

void Reactor::Unschedule(Alarm& alarm) {
    FAlarms.erase(*alarm.FSlot);
    alarm.FSlot.reset();
}

// What a callback sets waits for the next turn, so a device that is always due starves nobody.
void Reactor::RunDueAlarms() {
    const TimePoint now = Clock::now();
    // Ids above this one were given out by callbacks of this round. Schedule moves past times up
    // to the present, so such alarms sort behind the older due ones and the loop may stop at the
    // first. At time 100 with lastId 7, an alarm set for 90 becomes {100, 8}.
    const std::uint64_t lastId = FLastId;
    while (!FAlarms.empty()) {
        const auto [slot, alarm] = *FAlarms.begin();
        if (slot.first > now || slot.second > lastId) break;
        // Taken out first, so that the callback may schedule its alarm again.
        Unschedule(*alarm);
        const auto callback = alarm->FCallback;
        (*callback)();
    }
}

// A new watch wants nothing and is left out of the poll until SetInterest is called.
std::uint64_t Reactor::AddWatch(int descriptor, std::function<void(Readiness)> callback) {
    auto shared = std::make_shared<std::function<void(Readiness)>>(std::move(callback));
    FWatches.emplace(++FLastId, Watch{descriptor, 0, std::move(shared)});
    return FLastId;
}

void Reactor::SetInterest(std::uint64_t id, bool reading, bool writing) {
    Watch& watch = FWatches.at(id);
    const auto events = static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0));
    if (std::exchange(watch.events, events) != events) TellHostAbout(watch.descriptor);
}

void Reactor::RemoveWatch(std::uint64_t id) {
    // Clears the interest while the watch still exists, so that the host descriptor hears what the
    // remaining watches of this descriptor want. An unknown id throws std::out_of_range here.
    SetInterest(id, false, false);
    FWatches.erase(id);
}

bool Reactor::WantsAnyDescriptor() const {
    return std::ranges::any_of(FWatches, [](const auto& each) { return each.second.events != 0; });
}

// With poll and not epoll: polling a pty first delivers what its other end has just written, which
// the virtual clock needs to see before it jumps.
bool Reactor::ServeDescriptors(TimePoint limit) {
    std::vector<pollfd> descriptors;
    std::vector<std::uint64_t> ids;
    for (const auto& [id, watch] : FWatches) {
        if (watch.events == 0) continue;
        descriptors.push_back({watch.descriptor, watch.events, 0});
        ids.push_back(id);
    }
    // With no descriptors but a limit still ahead, ppoll below serves as a plain sleep.
    if (descriptors.empty() && limit <= Clock::now()) return false;

    const timespec timeout = TimeLeftUntil(limit);
    const timespec* const timeoutOrNone = limit == Never ? nullptr : &timeout;
    // A signal ends the wait like a timeout does; Turn goes on to the alarms in both cases.
    if (ppoll(descriptors.data(), descriptors.size(), timeoutOrNone, nullptr) <= 0) return false;

    for (std::size_t i = 0; i < ids.size(); ++i) {
        // An earlier callback may have removed this watch or changed what it wants.
        const auto watch = FWatches.find(ids[i]);
        if (watch == FWatches.end() || watch->second.events == 0) continue;
        const int wanted = descriptors[i].revents & watch->second.events;
        // poll reports these conditions unasked, so they reach the callback even when nothing
        // wanted is ready.
        const bool failed = (descriptors[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if (wanted == 0 && !failed) continue;
        // Shares ownership, so the function outlives a callback that removes its own watch.
        const auto callback = watch->second.callback;
        (*callback)({(wanted & POLLIN) != 0, (wanted & POLLOUT) != 0, failed});
    }
    return true;
}

int Reactor::Descriptor() {
    if (!FHost) {
        FHost.emplace();
        for (const auto& [id, watch] : FWatches) TellHostAbout(watch.descriptor);
    }
    return FHost->Get();
}

void Reactor::WakeHostBy(TimePoint time) {
    if (FHost) FHost->WakeNoLaterThan(time);
}

void Reactor::RearmHost(TimePoint nextMessage) {
    if (FHost) FHost->WakeAt(std::min(nextMessage, NextAlarm()));
}

// Several watches may share a descriptor, so the host gets the union: one that reads and one that
// writes give POLLIN | POLLOUT, and 0 means that nobody wants anything.
void Reactor::TellHostAbout(int descriptor) {
    if (!FHost) return;
    int events = 0;
    for (const auto& [id, watch] : FWatches) {
        if (watch.descriptor == descriptor) events |= watch.events;
    }
    FHost->Watch(descriptor, static_cast<short>(events));
}

}  // namespace marvix
