/*
 * Holds the windows, their posted letters and their timers, and delivers letters to window
 * procedures. Post and StartTimer only record work and see that the host wakes in time; the pump
 * then draws it out with Take and hands it to Send. Timers are kept twice, by key and by due time,
 * and both maps must change together.
 */
#include <marvix/platform/loop/MessageQueue.h>
#include <marvix/platform/loop/Reactor.h>

namespace marvix {

MessageQueue& MessageQueue::Instance() {
    static MessageQueue queue;
    return queue;
}

MessageQueue::MessageQueue() {
    Reactor::Instance();  // made first so that it is destroyed last
}

HWND MessageQueue::AddWindow(TWndMethod procedure) {
    FWindows.emplace(++FLastWindow, std::make_shared<TWndMethod>(std::move(procedure)));
    return FLastWindow;
}

void MessageQueue::RemoveWindow(HWND window) {
    // Timers are ordered by window first, so those of one window form a single run that starts
    // here.
    auto timer = FTimers.lower_bound({window, 0});
    while (timer != FTimers.end() && timer->first.first == window) {
        // The iterator moves on before StopTimer erases the entry it pointed to.
        StopTimer(window, (timer++)->first.second);
    }
    // Left in the queue, they would wake the loop for nothing.
    std::erase_if(FPosted, [&](const Posted& each) { return each.letter.window == window; });
    FWindows.erase(window);
}

LRESULT MessageQueue::Send(Letter letter) {
    const auto window = FWindows.find(letter.window);
    if (window == FWindows.end()) return 0;
    const auto procedure = window->second;  // outlives a window that destroys itself
    (*procedure)(letter.message);
    return letter.message.Result;
}

bool MessageQueue::Post(const Letter& letter) {
    if (!FWindows.contains(letter.window)) return false;
    FPosted.push_back({++FLastPosted, letter});
    // The clock's zero point lies in the past, so this asks for a wake at once; NextDue uses it in
    // the same sense.
    Reactor::Instance().WakeHostBy(TimePoint());
    return true;
}

bool MessageQueue::StartTimer(HWND window, WPARAM id, Duration interval) {
    if (!FWindows.contains(window)) return false;
    Schedule({window, id}, {interval, Clock::now() + interval});
    return true;
}

void MessageQueue::StopTimer(HWND window, WPARAM id) {
    if (const auto timer = FTimers.extract({window, id})) {
        FTimersByDue.erase({timer.mapped().due, timer.key()});
    }
}

void MessageQueue::Schedule(const TimerKey& key, Timer timer) {
    // Emplacing would leave an existing timer of the same key as it was, and its old due time
    // would stay behind in the other map.
    StopTimer(key.first, key.second);
    FTimers.emplace(key, timer);
    FTimersByDue.emplace(timer.due, key);
    Reactor::Instance().WakeHostBy(timer.due);
}

std::optional<MessageQueue::Letter> MessageQueue::Take(const Mark& mark) {
    // Posted letters go before timers, even overdue ones. Numbers rise along the queue, so when
    // the front is too new, the rest is as well.
    if (!FPosted.empty() && FPosted.front().number <= mark.posted) {
        const Letter letter = FPosted.front().letter;
        FPosted.pop_front();
        return letter;
    }
    if (FTimersByDue.empty() || FTimersByDue.begin()->first > mark.time) return std::nullopt;

    // The timer keeps its rhythm; the ticks that it missed are skipped.
    const auto [due, key] = *FTimersByDue.begin();
    const Duration interval = FTimers.at(key).interval;
    // With an interval of 10 ms, a tick due at 100 and taken at 137 is next due at 100 + (3 + 1) *
    // 10 = 140. The result is later than the present, so one late timer yields one letter, not
    // four.
    Schedule(key, {interval, due + ((Clock::now() - due) / interval + 1) * interval});
    return Letter{key.first, {WM_TIMER, key.second}};
}

TimePoint MessageQueue::NextDue() const {
    if (!FPosted.empty()) return TimePoint();
    return FTimersByDue.empty() ? Never : FTimersByDue.begin()->first;
}

}  // namespace marvix
