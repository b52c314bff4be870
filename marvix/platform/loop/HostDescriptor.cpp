/*
 * Bundles the watched descriptors and one timer into a single epoll descriptor, which is itself
 * readable while anything in it is ready. A foreign loop can so wait for all of them at once.
 */
#include <marvix/platform/loop/HostDescriptor.h>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <system_error>

namespace marvix {

HostDescriptor::HostDescriptor()
    : FEpoll(epoll_create1(EPOLL_CLOEXEC)), FTimer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
    if (!FEpoll || !FTimer) throw std::system_error(errno, std::generic_category(), "event loop");
    Watch(FTimer.Get(), POLLIN);
}

void HostDescriptor::Watch(int descriptor, short events) {
    static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT);
    epoll_event event{.events = static_cast<std::uint32_t>(events)};
    // Removing first makes one path serve new and changed interests; for a descriptor not yet
    // watched, the removal fails harmlessly.
    epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, descriptor, nullptr);
    if (events != 0) epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, descriptor, &event);
}

void HostDescriptor::WakeAt(TimePoint time) {
    FWakeTime = time;
    itimerspec setting{};
    if (time != Never) {
        setting.it_value = TimeLeftUntil(time);
        ++setting.it_value.tv_nsec;  // zero would disarm the timer
    }
    // A new setting also clears an expiry that has not been read, so the old one no longer keeps
    // the descriptor readable.
    timerfd_settime(FTimer.Get(), 0, &setting, nullptr);
}

void HostDescriptor::WakeNoLaterThan(TimePoint time) {
    if (time < FWakeTime) WakeAt(time);
}

timespec TimeLeftUntil(TimePoint time) {
    const Duration left = std::max(time - Clock::now(), Duration::zero());
    // 2.5 s gives 2 and 500,000,000. Durations count microseconds, so the second part is at most
    // 999,999,000 and WakeAt can add its nanosecond without reaching a full second.
    return {.tv_sec = left / 1s, .tv_nsec = left % 1s / 1ns};
}

}  // namespace marvix
