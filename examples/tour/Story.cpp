/*
 * Prints the tour's story and drives its phones. Await runs the event loop until a condition holds
 * and throws through Expect if it does not, and the Extension methods wait with it for states that
 * their event handler has recorded.
 */
#include "Story.h"

#include <marvix/package/Devices.h>

#include <cstdio>

namespace tour {

void Chapter(const std::string& title) {
    std::printf("\n%s\n", title.c_str());
}

void Tell(const std::string& text) {
    // The story's clock starts at the first call, which prints 0:00; 125 seconds later it shows
    // 2:05.
    static const TimePoint start = Clock::now();
    const auto seconds = static_cast<int>((Clock::now() - start) / 1s);
    std::printf("  %d:%02d  %s\n", seconds / 60, seconds % 60, text.c_str());
    std::fflush(stdout);
}

void Expect(bool so, const std::string& what) {
    if (!so) throw std::runtime_error("The tour expected " + what + ".");
}

void Await(const std::string& what, const std::function<bool()>& happened) {
    // RunUntil gives false when the five minutes run out first.
    Expect(Application.RunUntil(happened, 5min), what);
}

Extension::Extension(Line line, TMediaMode mode) {
    MediaMode = mode;
    OnCallState = [this](TObject*, TCallState state, int, int, int) {
        FReported.insert(state);
        if (state == TCallState::csRing) Check(Answer(0));
    };
    Check(LineActive(line, true));
}

void Extension::Dial(Line line) {
    Check(DialNumber(Exchange::NumberOf(line), 0));
}

void Extension::AwaitState(TCallState state) {
    Await("the call to go on", [&] { return FReported.contains(state); });
    // Forgotten once awaited, so that the next wait for this state needs a new report.
    FReported.erase(state);
}

void Extension::Finish() {
    // The other side may have hung up already.
    if (IsConnected) Check(Hangup());
    Await("the call to end", [&] { return NumberOfActiveCalls == 0; });
}

}  // namespace tour
