/*
 * Drives the message loop. Each turn lets a foreign event loop handle its events, gives the
 * Reactor its turn until a deadline, and then sends the messages that were due when dispatching
 * began. The other pumping calls repeat that turn under their own end conditions. Exceptions from
 * message handlers end in HandleException, so one failing handler does not stop the rest.
 */
#include <marvix/platform/base/Property.h>
#include <marvix/platform/loop/Application.h>
#include <marvix/platform/loop/MessageQueue.h>
#include <marvix/platform/loop/Reactor.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace marvix {

// Ready before, and gone after, every other object of the package.
[[gnu::init_priority(101)]] TApplication Application;
[[gnu::init_priority(101)]] TScreen Screen;

void TApplication::ProcessMessages() {
    HandleMessage(Duration::zero());
}

bool TApplication::HandleMessage(Duration limit) {
    MessageQueue& queue = MessageQueue::Instance();
    Reactor& reactor = Reactor::Instance();
    TimePoint wake = std::min(DeadlineAfter(limit), queue.NextDue());
    if (OnHostEvents) {
        const bool wait = !VirtualClock::InUse() && wake > Clock::now();
        // The foreign loop does the sleeping here, so it must find our descriptor readable by the
        // time we need to go on.
        if (wait) reactor.WakeHostBy(wake);
        Raise(OnHostEvents, wait);
        // After such a wait the reactor must not sleep again. Without one, the host's handlers may
        // have posted messages or started timers, so the next due time is read afresh.
        wake = wait ? Clock::now() : std::min(wake, queue.NextDue());
    }
    if (!reactor.Turn(wake)) return false;

    const Finally rearm([&] { reactor.RearmHost(queue.NextDue()); });
    // Letters posted by the handlers lie beyond this mark. Without it, a handler that posts to
    // itself would keep the loop here for good.
    const MessageQueue::Mark entered = queue.Now();
    while (const auto letter = queue.Take(entered)) {
        try {
            queue.Send(*letter);
        } catch (...) {
            HandleException(nullptr);
        }
    }
    return true;
}

bool TApplication::RunUntil(const std::function<bool()>& done, Duration timeout) {
    const TimePoint deadline = DeadlineAfter(timeout);
    if (done()) return true;
    // Never minus the present is not Forever, and DeadlineAfter would add a later present to it
    // and overflow.
    while (HandleMessage(deadline == Never ? Forever : deadline - Clock::now())) {
        if (done()) return true;
        // Checked after `done`, so a condition met in the last turn still counts as success.
        if (Clock::now() >= deadline) break;
    }
    return false;
}

void TApplication::RunFor(Duration interval) {
    RunUntil([] { return false; }, interval);
}

void TApplication::Run() {
    // The flag is cleared on leaving, not on entering: a Terminate that comes before Run makes it
    // return at once.
    const Finally readyAgain([this] { FTerminated = false; });
    RunUntil([this] { return FTerminated; });
}

int TApplication::PollDescriptor() {
    const int descriptor = Reactor::Instance().Descriptor();
    Reactor::Instance().RearmHost(MessageQueue::Instance().NextDue());
    return descriptor;
}

void TApplication::HandleException(TObject* sender) const {
    const auto report = [&](const std::exception& exception) {
        if (OnException) return Raise(OnException, sender, exception);
        ShowMessage(exception.what());
    };
    try {
        // Rethrowing is how the current exception gets its type back; outside a catch block this
        // would end the program.
        throw;
    } catch (const std::exception& exception) {
        report(exception);
    } catch (...) {
        report(std::runtime_error("Unknown exception"));
    }
}

void ShowMessage(const AnsiString& text) {
    if (Application.OnMessageBox) return Raise(Application.OnMessageBox, text);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TScreen::SetCursor(TCursor cursor) {
    if (std::exchange(FCursor, cursor) != cursor) Raise(OnCursorChange, cursor);
}

}  // namespace marvix
