/*
 * Runs two serial ports over a data call between two phones on the exchange. The call must be
 * connected before the ports can open, and an opening completes only while the message loop runs.
 * The tests then check that bytes arrive in both directions, how long a blocked send lasts, and
 * which states a port reports when the call or its phone goes away.
 */
#include <tests/serial/Ports.h>
#include <tests/support/Parties.h>

#include <array>

namespace marvix::test {
namespace {

/// Two phones on the exchange, each with a port.
class OnDataCall : public Parties {
protected:
    OnDataCall() {
        ports[0].LinkedTo = &*caller;
        ports[1].LinkedTo = &bob;
    }

    void Call() { Connect(*caller, bob, TMediaMode::mmData); }

    void OpenBoth() {
        for (WatchedPort& port : ports) {
            port.states.clear();
            ASSERT_EQ(port.Open(5), 0);
            // Open only starts the opening; psOpened comes once the loop has run.
            EXPECT_FALSE(port.IsOpened);
        }
        Application.RunFor(1s);
        for (WatchedPort& port : ports) ASSERT_THAT(port.states, ElementsAre(Pair(psOpened, 5)));
    }

    // Optional, so that a test can destroy the phone while the port linked to it lives on.
    std::optional<Party> caller{4};
    std::array<WatchedPort, 2> ports;
};

TEST_F(OnDataCall, CarriesEveryByteBothWaysPastASlowReader) {
    Call();
    OpenBoth();
    ports[1].slowness = 2s;
    const std::array sent = {RandomBytes(60'000, 1), RandomBytes(60'000, 2)};
    // These are views into sent, and each shrinks as its port accepts bytes.
    std::array<ByteView, 2> rest = {sent[0], sent[1]};
    EXPECT_TRUE(Application.RunUntil(
        [&] {
            for (const int i : {0, 1}) rest[i] = ports[i].Offer(rest[i]);
            return ports[0].received.size() + ports[1].received.size() >= 120'000;
        },
        10min));
    EXPECT_TRUE(ports[1].received == AsText(sent[0]));
    EXPECT_TRUE(ports[0].received == AsText(sent[1]));
}

TEST_F(OnDataCall, ClosesWithTheCallAndOpensOnTheNext) {
    // Without a call the opening is refused at once, with 161.
    EXPECT_EQ(ports[0].Open(0), 161);
    const std::string goodbye(AsText(RandomBytes(1000)));  // still queued at the hang-up
    for (int call = 0; call < 2; ++call) {
        Call();
        OpenBoth();
        EXPECT_EQ(ports[0].SendString(goodbye), 0);
        ASSERT_EQ(caller->Hangup(), 0);
        Application.RunFor(10s);
        // Taking the text out leaves the port empty for the second round.
        EXPECT_TRUE(std::exchange(ports[1].received, {}) == goodbye);
        for (const WatchedPort& port : ports) {
            EXPECT_THAT(port.states,
                        ElementsAre(Pair(psOpened, 5), Pair(psClosed, 0), Pair(psError, 500)));
        }
    }
}

TEST_F(OnDataCall, ASendThatMovesGetsMoreTimeButNotWithoutEnd) {
    Call();
    OpenBoth();
    const auto send = [&](std::size_t size) {
        const TimePoint start = Clock::now();
        const int code = ports[0].SendString(std::string(size, 'x'));
        return std::pair(code, std::chrono::round<std::chrono::seconds>(Clock::now() - start));
    };
    // The loop is not pumped meanwhile, so the far end reads at the device level.
    CommHandle far = 0;
    ASSERT_EQ(bob.GetCommHandle(far), 0);
    ports[1].Close();
    Byte block[100];
    Overlapped read;
    // Takes at most 100 bytes and then sets itself again for a second later.
    Alarm reader([&] {
        ReadFile(far, block, read);
        reader.After(1s);
    });
    reader.After(1s);

    EXPECT_THAT(send(8000), Pair(0, testing::Gt(20s)));
    // A million bytes at 100 a second would need 10,000 seconds, so the send gives up after 110
    // although bytes still move.
    EXPECT_THAT(send(1'000'000), Pair(506, 110s));
    reader.Cancel();
    // With no reader nothing moves, and the limit is 10 seconds.
    EXPECT_THAT(send(1'000'000), Pair(506, 10s));
    EXPECT_TRUE(ports[0].IsOpened);
}

TEST_F(OnDataCall, OutlivesItsPhoneAndCanCallAnOpeningOff) {
    Call();
    ASSERT_EQ(ports[0].Open(0), 0);
    // Closed before the loop has run, the port reports neither psOpened nor psClosed.
    ports[0].Close();
    Application.RunFor(1s);
    EXPECT_THAT(ports[0].states, IsEmpty());

    OpenBoth();
    caller.reset();
    Application.RunFor(10s);
    EXPECT_EQ(ports[0].LinkedTo, nullptr);
    EXPECT_THAT(ports[0].states.back(), Pair(psError, 504));
    EXPECT_THAT(ports[1].states.back(), Pair(psError, 500));
}

}  // namespace
}  // namespace marvix::test
