/*
 * Checks WaitResponse, which runs until the incoming bytes satisfy one of the responses registered
 * on the port, the time runs out, or the wait is aborted. The fixture opens the port on the
 * pseudo-terminal and keeps the text, id and result of the last wait. The last two tests run the
 * modem-chat example as a process of its own, against a software modem and against devices that
 * cannot be opened.
 */
#include <tests/peers/IaxModems.h>
#include <tests/serial/Ports.h>

namespace marvix::test {
namespace {

using namespace std::string_literals;
using enum TWaitResult;

class Responses : public OnPty {
protected:
    void SetUp() override { ASSERT_EQ(port.Open(0), 0); }
    // Fills the three members below, which keep their values until a later wait changes them.
    int Wait(int timeOut = 1000) { return port.WaitResponse(text, id, timeOut, result); }

    std::string text;
    int id = 0;
    TWaitResult result = wrTimeOut;
};

TEST_F(Responses, TheOneThatEndsFirstWins) {
    // Table entries give the ID, maximum size, delimiter, case sensitivity and whether the entry
    // is enabled. When two are satisfied by the same byte, the earlier one wins: in "abcd" the
    // delimiter "bc" and a maximum of 3 are both met at the c, so the order in the table decides.
    const struct {
        std::vector<TResponse> table;
        // The returned text stops at a null byte, though the bytes after it still count towards
        // the maximum.
        std::string sent, text;
        int id;
        TWaitResult result;
    } cases[] = {
        {{{1, 80, "OK\r\n"}, {2, 80, "ERROR"}},
         "at\r\nok\r\nERROR",
         "at\r\nok\r\n",
         1,
         wrDelimiterFound},
        {{{1, 80, "OK", true}, {2, 80, "ÜBER"}}, "ok über!", "ok über", 2, wrDelimiterFound},
        {{{1, 4, ""}}, "abcdef", "abcd", 1, wrMaxSizeReached},
        {{{1, 4, "de"}}, "abcdef", "abcd", 1, wrMaxSizeReached},
        {{{1, 4, ""}}, "a\0cd"s, "a", 1, wrMaxSizeReached},
        {{{1, 9, "bc"}, {2, 3, ""}}, "abcd", "abc", 1, wrDelimiterFound},
        {{{1, 9, "x"}, {2, 3, ""}, {1, 9, "bc"}}, "abcd", "abc", 2, wrMaxSizeReached},
        {{{1, 9, "a", false, false}, {2, 9, "z"}}, "abcd", "abcd", 0, wrTimeOut},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.sent);
        for (const TResponse& entry : each.table) {
            ASSERT_EQ(
                port.AddResponse(entry.ID, entry.MaxSize, entry.Delimiter, entry.CaseSensitive), 0);
            if (!entry.Enabled) port.DisableResponse(entry.ID);
        }
        // A time-out is expected to leave 0, so the id of the case before must not linger.
        id = 0;
        device.Send(each.sent);
        EXPECT_EQ(Wait(), 0);
        EXPECT_EQ(std::tie(text, id, result), std::tie(each.text, each.id, each.result));
        // The wait takes nothing away from the receive handler, which gets all the bytes, even
        // those after the response.
        EXPECT_EQ(std::exchange(port.received, {}), each.sent);
        for (const TResponse& entry : each.table) port.DeleteResponse(entry.ID);
    }
}

TEST_F(Responses, RefusalsAndAborts) {
    // A delimiter of three bytes could never fit into a maximum of two.
    EXPECT_EQ(port.AddResponse(5, 2, "ABC", true), -10);
    EXPECT_EQ(port.AddResponse(5, -1, "", true), -10);
    EXPECT_EQ(Wait(), 512);
    ASSERT_EQ(port.AddResponse(1, 80, "OK", true), 0);
    EXPECT_EQ(Wait(0), -10);

    // The timer message arrives while the outer wait is running. A second wait is refused with
    // 513, and the abort makes the outer one return 514.
    const UniqueWindow button([&](TMessage&) {
        EXPECT_EQ(Wait(), 513);
        port.AbortWaitResponse();
    });
    ASSERT_TRUE(SetTimer(button, 1, 130));
    const TimePoint start = Clock::now();
    EXPECT_EQ(Wait(), 514);
    EXPECT_EQ(Clock::now() - start, 130ms);
    KillTimer(button, 1);

    device.Unplug();
    // The first wait discovers the loss; the second finds the port already closed.
    EXPECT_EQ(Wait(), 507);
    EXPECT_EQ(Wait(), 508);
}

TEST_F(Responses, SpanBlocksWhileTheTimeOutWaits) {
    int timeOuts = 0;
    port.OnTimer = [&](TObject*) { ++timeOuts; };
    port.TimerInterval = 100;
    port.TimerEnabled = true;
    port.MonitorReceiveData = false;
    ASSERT_EQ(port.AddResponse(1, 80, "OK", true), 0);
    device.Send("O");
    Alarm rest([&] { device.Send("K"); });
    // The K comes 900 ms into a wait of 1000, long enough for the 100 ms timer to fall due many
    // times.
    rest.After(900ms);

    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(result, wrDelimiterFound);
    EXPECT_EQ(port.received, "");
    EXPECT_EQ(timeOuts, 0);
    Application.RunFor(50ms);
    // However many intervals passed during the wait, a single event follows it.
    EXPECT_EQ(timeOuts, 1);
}

TEST(ModemChat, TalksToIaxmodem) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    const IaxModems modems;
    if (!modems.Running()) GTEST_SKIP() << IaxModems::WhyNot();
    // Only the first command is echoed, because ATE0 turns the echo off.
    EXPECT_EQ(OutputOf({Example("modem-chat"), "ATE0", "AT+FCLASS=?", "AT+FCLASS=7"},
                       {.environment = {"MARVIX_COM1=" + modems.Path(0)}}),
              "ATE0\nOK\n0,1,1.0\nOK\nERROR\n");
}

// The library only knows that the port did not open; the example names the device and finds out
// why. Here the fixture's port holds the pty.
TEST_F(Responses, ModemChatSaysWhichDeviceFailedAndWhy) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    const ScratchFolder folder;
    const std::string file = folder.Write("modem", "");
    const struct {
        std::string tty, trouble;
    } cases[] = {
        {"/nowhere", "No such file or directory"},
        {file, "not a terminal"},
        {device.Path(), "in use by another program"},
    };
    // The plain file opens but is no terminal, and the pty is refused because the fixture's port
    // is using it.
    for (const auto& [tty, trouble] : cases) {
        Process failing({Example("modem-chat"), "AT"}, {.environment = {"MARVIX_COM1=" + tty}});
        EXPECT_EQ(failing.Join(), 1);
        EXPECT_EQ(failing.Errors(),
                  gfErrorText(errors::BadPortNumber) + " " + tty + ": " + trouble + ".\n");
    }
}

}  // namespace
}  // namespace marvix::test
