/*
 * Checks the message loop: the order of sent and posted messages and timers, waiting, nested
 * pumping, destroyed windows and exceptions. Listener records each message before it lets a test's
 * handler act, so the record shows the order of arrival even when that handler pumps again.
 * EitherClock runs its tests on both the real and the virtual clock, so their time limits are
 * lower bounds or generous timeouts. The last test hands the loop's descriptor to poll, as a
 * foreign loop would.
 */
#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/files/File.h>
#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/loop/Waits.h>

#include <tests/support/Pty.h>
#include <tests/support/Testing.h>

#include <poll.h>

namespace marvix::test {
namespace {

class Listener : public TCMP_ComponentVCL {
public:
    using TCMP_ComponentVCL::HiddenWindow;

    std::vector<UINT> heard;
    std::function<void(TMessage&)> then;

protected:
    void cfWndProc(TMessage& message) override {
        heard.push_back(message.Msg);
        // Gives a sender a reply it can recognise: 41 comes back as 42.
        message.Result = message.LParam + 1;
        Raise(then, message);
    }
};

class EitherClock : public testing::TestWithParam<bool> {
protected:
    EitherClock() {
        if (GetParam()) clock.emplace();
    }

    std::optional<VirtualClock> clock;
    Listener listener;
    const HWND window = listener.HiddenWindow;
};

INSTANTIATE_TEST_SUITE_P(Loop, EitherClock, testing::Bool(),
                         [](const auto& each) { return each.param ? "Virtual" : "Real"; });

TEST_P(EitherClock, SentThenPostedThenTimers) {
    const TimePoint start = Clock::now();
    // Set before anything is posted, yet heard last: the sent message is handled at once, then the
    // posted ones in order, then the two ticks, which take at least 40 ms together.
    ASSERT_TRUE(SetTimer(window, 1, 20));
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(window, WM_USER + 2, 0, 0);
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 41), 42);

    ASSERT_TRUE(Application.RunUntil([&] { return listener.heard.size() == 5; }, 30s));
    EXPECT_THAT(listener.heard, ElementsAre(WM_USER, WM_USER + 1, WM_USER + 2, WM_TIMER, WM_TIMER));
    EXPECT_GE(Clock::now() - start, 40ms);
}

TEST_P(EitherClock, WaitRunsDevicesButDispatchesNothing) {
    bool drained = false;
    Alarm device([&] { drained = true; });
    device.After(30ms);
    PostMessage(window, WM_USER, 0, 0);
    ASSERT_TRUE(SetTimer(window, 1, 10));

    // The alarm is a device and runs during the wait, whereas the posted message and the timer
    // stay queued until ProcessMessages. Several 10 ms ticks have passed by then, but a single
    // WM_TIMER is left.
    EXPECT_TRUE(WaitUntil([&] { return drained; }, 30s));
    EXPECT_FALSE(WaitUntil([] { return false; }, 10ms));
    EXPECT_THAT(listener.heard, IsEmpty());

    Application.ProcessMessages();
    EXPECT_THAT(listener.heard, ElementsAre(WM_USER, WM_TIMER)) << "missed ticks are merged";
}

TEST_P(EitherClock, ProcessMessagesReturnsThoughMoreBecomesDue) {
    // Each message posts another and sleeps past the next tick, so there is always more to do.
    // ProcessMessages must take only what was due when it began, or it would not return.
    listener.then = [&](TMessage&) {
        PostMessage(window, WM_USER, 0, 0);
        Sleep(25ms);
    };
    ASSERT_TRUE(SetTimer(window, 1, 10));
    Sleep(10ms);
    Application.ProcessMessages();
    EXPECT_THAT(listener.heard, ElementsAre(WM_TIMER));
}

TEST_P(EitherClock, IdleLoopSleepsThrough) {
    // The temporary listener dies at the end of this statement and takes its message along, so it
    // cannot wake the loop.
    PostMessage(Listener().HiddenWindow, WM_USER, 0, 0);  // goes away with its window
    int wakeUps = 0;
    // The condition never holds; it merely counts how often the loop looks at it until the 100 ms
    // are over.
    Application.RunUntil([&] { return ++wakeUps < 0; }, 100ms);
    EXPECT_EQ(wakeUps, 2) << "once on entry and once at the end";
}

TEST_P(EitherClock, DescriptorsAreServed) {
    Pty pty;
    std::string echoed;
    pty.OnReceive([&](ByteView bytes) { echoed += AsText(bytes); });
    File port;
    ASSERT_EQ(
        port.Open(pty.Path(), FileAccess::ReadWrite, FileAccess::None, FileCreation::OpenExisting),
        0);
    port.Write(AsBytes("AT"));
    EXPECT_TRUE(WaitUntil([&] { return echoed == "AT"; }, 30s));
}

using Loop = VirtualTime;

TEST_F(Loop, NothingReachesADestroyedWindow) {
    int heard = 0;
    auto window = std::make_unique<UniqueWindow>([&](TMessage&) { ++heard; });
    const HWND handle = *window;
    // Its message is first in the queue, so the other window is gone before its own message and
    // timer come up.
    const UniqueWindow destroyer([&](TMessage&) { window.reset(); });
    ASSERT_TRUE(SetTimer(handle, 1, 10));
    PostMessage(destroyer, WM_USER, 0, 0);
    PostMessage(handle, WM_USER, 0, 0);

    Application.Run();  // ends, since nothing is left that could happen
    // A handle that is no longer valid is refused for posting and timers, and sending to it yields
    // 0.
    EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 0));
    EXPECT_FALSE(SetTimer(handle, 1, 10));
    EXPECT_EQ(SendMessage(handle, WM_USER, 0, 0), 0);
    EXPECT_EQ(heard, 0);
}

TEST_F(Loop, NestedPumpDeliversEachMessageOnce) {
    Listener listener;
    // The handler of 1 pumps and so delivers 2, whose handler delivers 3. The outer pumps must
    // then find an empty queue.
    listener.then = [](TMessage&) { Application.ProcessMessages(); };
    for (const UINT message : {1, 2, 3}) PostMessage(listener.HiddenWindow, message, 0, 0);
    Application.ProcessMessages();
    EXPECT_THAT(listener.heard, ElementsAre(1, 2, 3));
}

TEST_F(Loop, ExceptionGoesToTheSenderOrTheApplication) {
    const MessageBoxes boxes;
    const UniqueWindow window([](TMessage&) { throw Exception("broken"); });
    // A sent message has a caller waiting, who gets the exception. A posted one has none, so the
    // application shows the text in a message box.
    EXPECT_THROW(SendMessage(window, WM_USER, 0, 0), Exception);
    PostMessage(window, WM_USER, 0, 0);
    Application.ProcessMessages();
    EXPECT_THAT(boxes.texts, ElementsAre("broken"));
}

TEST(VirtualClock, JumpsExactlyAndNeverLetsTimeGoBack) {
    TimePoint end;
    {
        const VirtualClock clock;
        const TimePoint start = Clock::now();
        Sleep(24h);
        end = Clock::now();
        EXPECT_EQ(end - start, 24h);
    }
    // Real time must not fall behind the 24 hours that were skipped, even after the virtual clock
    // has gone.
    EXPECT_GE(Clock::now(), end);
}

TEST(PollDescriptor, LetsAnotherLoopDriveOurs) {
    pollfd descriptor{Application.PollDescriptor(), POLLIN, 0};
    Listener listener;
    // With nothing to do, the descriptor must stay quiet, or the foreign loop would spin.
    EXPECT_EQ(poll(&descriptor, 1, 20), 0);

    Alarm device([&] { PostMessage(listener.HiddenWindow, WM_USER, 0, 0); });
    device.After(5ms);
    listener.then = [&](TMessage& message) {
        KillTimer(listener.HiddenWindow, 1);
        // The timer is stopped on every message and set again only for WM_USER, because "||" skips
        // SetTimer for WM_TIMER. That yields exactly one tick.
        EXPECT_TRUE(message.Msg == WM_TIMER || SetTimer(listener.HiddenWindow, 1, 10));
    };
    while (listener.heard.size() < 2) {
        ASSERT_EQ(poll(&descriptor, 1, 30'000), 1);
        Application.ProcessMessages();
    }
    EXPECT_THAT(listener.heard, ElementsAre(WM_USER, WM_TIMER));
    // The timer has been stopped and the queue is empty, so the descriptor must be quiet again.
    EXPECT_EQ(poll(&descriptor, 1, 20), 0);
}

}  // namespace
}  // namespace marvix::test
