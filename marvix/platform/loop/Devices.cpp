/*
 * Handles through which drivers use the Reactor, which keeps the schedule and the watches. Each
 * handle withdraws itself on destruction, and an alarm holds at most one slot, because At cancels
 * the old one first.
 */
#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/loop/Reactor.h>

namespace marvix {

Alarm::Alarm(std::function<void()> callback)
    : FCallback(std::make_shared<std::function<void()>>(std::move(callback))) {
    Reactor::Instance();  // made before, and so destroyed after, an alarm with static storage
}

Alarm::~Alarm() {
    Cancel();
}

void Alarm::At(TimePoint due) {
    Cancel();
    // Setting an alarm to Never leaves it cancelled, which is how After(Forever) works too.
    if (due != Never) Reactor::Instance().Schedule(*this, due);
}

void Alarm::Cancel() {
    if (IsSet()) Reactor::Instance().Unschedule(*this);
}

DescriptorWatch::DescriptorWatch(int descriptor, std::function<void(Readiness)> callback)
    : FId(Reactor::Instance().AddWatch(descriptor, std::move(callback))) {}

DescriptorWatch::~DescriptorWatch() {
    Reactor::Instance().RemoveWatch(FId);
}

void DescriptorWatch::Want(bool reading, bool writing) {
    Reactor::Instance().SetInterest(FId, reading, writing);
}

}  // namespace marvix
