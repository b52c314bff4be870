#pragma once

#include <marvix/platform/loop/Clock.h>
#include <marvix/platform/loop/Windows.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace marvix {

/// The thread's windows, with their posted messages and timers.
class MessageQueue {
public:
    struct Letter {
        HWND window;
        TMessage message;
    };

    /// A moment in the queue's life: what had been posted, and which timers were due.
    struct Mark {
        std::uint64_t posted;
        TimePoint time;
    };

    static MessageQueue& Instance();

    HWND AddWindow(TWndMethod procedure);
    void RemoveWindow(HWND window);

    LRESULT Send(Letter letter);
    bool Post(const Letter& letter);
    bool StartTimer(HWND window, WPARAM id, Duration interval);
    void StopTimer(HWND window, WPARAM id);

    [[nodiscard]] Mark Now() const { return {FLastPosted, Clock::now()}; }

    /// The next message that was due at `mark`: posted ones first, then timers.
    std::optional<Letter> Take(const Mark& mark);

    /// When Take will next have something.
    [[nodiscard]] TimePoint NextDue() const;

private:
    struct Posted {
        std::uint64_t number;
        Letter letter;
    };

    using TimerKey = std::pair<HWND, WPARAM>;
    struct Timer {
        Duration interval;
        TimePoint due;
    };

    MessageQueue();
    void Schedule(const TimerKey& key, Timer timer);

    HWND FLastWindow = 0;
    std::map<HWND, std::shared_ptr<TWndMethod>> FWindows;
    std::deque<Posted> FPosted;
    std::uint64_t FLastPosted = 0;
    std::map<TimerKey, Timer> FTimers;
    std::set<std::pair<TimePoint, TimerKey>> FTimersByDue;
};

}  // namespace marvix
