/*
 * Tests what phones on a simulated exchange report and allow during calls, from plain dialling to
 * pick-up, modem modes, monitoring and destruction in mid-call. A test opens or connects the
 * fixture's parties, makes requests, and lets Settle or a timed run deliver what follows, since
 * most requests return before their states arrive. The collected states are then compared whole
 * and in order, so one too many fails as surely as one missing. Where a list is checked twice,
 * Take empties it in between.
 */
#include <marvix/platform/comm/Comm.h>

#include "Phones.h"

namespace marvix::test {
namespace {

using Calls = Parties;

TEST_F(Calls, AnsweredCallIsHungUpByTheCaller) {
    alice.Open();
    bob.Open();
    std::vector<std::tuple<TCallState, int, int>> heard;
    alice.OnCallState = [&](TObject*, TCallState state, int param1, int param2, int call) {
        heard.emplace_back(state, param1, param2);
        EXPECT_EQ(call, alice.cfGetCallHandle());
    };
    int warnings = 0;
    // Adds 1 only if the call is still connected at that moment, so a total of 1 shows that the
    // warning came before the connection was given up.
    alice.OnBeforeDisconnect = [&](TObject*, int call) { warnings += alice.IsCallConnected(call); };

    ASSERT_EQ(alice.DialNumber(bob.number, 7), 0);
    EXPECT_THAT(heard, IsEmpty()) << "nothing arrives inside the request";
    ASSERT_TRUE(bob.Await(csRing));
    ASSERT_EQ(bob.Answer(8), 0);
    // The first answer is still under way, as nothing has been pumped since, and a second request
    // is refused until it is done.
    EXPECT_EQ(bob.Answer(8), errors::RequestInProgress);
    Settle();
    EXPECT_TRUE(alice.IsConnected && bob.IsConnected);
    ASSERT_EQ(alice.Hangup(), 0);
    Settle();

    using testing::FieldsAre;
    // The 7 given to DialNumber comes back with each state up to the connection; the states of the
    // hang-up carry 0.
    EXPECT_THAT(heard, ElementsAre(FieldsAre(csDialing, 0, 7), FieldsAre(csProceeding, 0, 7),
                                   FieldsAre(csRingBack, 0, 7), FieldsAre(csConnected, 0, 7),
                                   FieldsAre(csWaitingDisconnection, 0, 0),
                                   FieldsAre(csDisconnected, 0, 0)));
    EXPECT_THAT(bob.states, ElementsAre(csOffering, csRing, csConnected, csRemotePartyDisconnected,
                                        csWaitingDisconnection, csDisconnected));
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(alice.NumberOfActiveCalls + bob.NumberOfActiveCalls, 0);
    EXPECT_EQ(alice.Hangup(), errors::CallDisconnected);
}

TEST_F(Calls, WithoutAutoDisconnectACallOutlastsTheCalleesHangingUp) {
    alice.AutoDisconnect = false;
    Connect(alice, bob);
    ASSERT_EQ(bob.Hangup(), 0);
    Settle();
    EXPECT_THAT(bob.states, ElementsAre(csWaitingDisconnection, csDisconnected));
    // With AutoDisconnect off, alice's call stops at this state and still counts as a call until
    // she hangs up herself.
    EXPECT_THAT(Take(alice.states), ElementsAre(csRemotePartyDisconnected));

    TCallState state{};
    int call = 0;
    EXPECT_EQ(alice.GetCallState(0, state), 0);
    EXPECT_EQ(state, csRemotePartyDisconnected);
    // With one call, 0 is the only valid index, so both -1 and 1 are refused.
    EXPECT_EQ(alice.GetCallState(-1, state), errors::InvalidArgument);
    EXPECT_EQ(alice.GetCallHandle(1, call), errors::InvalidArgument);
    EXPECT_EQ(alice.LineReactivate(true), errors::CallInProgress);

    ASSERT_EQ(alice.Hangup(), 0);
    // No Settle is needed here: with the far end gone, both states arrive within Hangup.
    EXPECT_THAT(alice.states, ElementsAre(csWaitingDisconnection, csDisconnected));
}

TEST_F(Calls, BusyAndWrongNumbersEndTheCall) {
    // Occupies bob, so that alice finds him busy.
    Connect(bob, carol);
    alice.Open();
    ASSERT_EQ(alice.DialNumber(bob.number, 7), 0);
    Settle();
    // Nobody hangs up in this test; the phone itself goes on from busy to disconnected.
    EXPECT_THAT(Take(alice.states),
                ElementsAre(csDialing, csBusy, csWaitingDisconnection, csDisconnected));

    alice.WaitForDialTone = true;
    ASSERT_EQ(alice.DialNumber("999", 7), 0);
    Settle();
    // A wrong number ends as a disconnection by the far side and not as busy. The dial tone is
    // reported because the phone was told to wait for it.
    EXPECT_THAT(alice.states, ElementsAre(csDialTone, csDialing, csRemotePartyDisconnected,
                                          csWaitingDisconnection, csDisconnected));
    EXPECT_THAT(bob.states, IsEmpty());
}

TEST_F(Calls, AbandonedCallCountsItsRingsAndIsDropped) {
    alice.Open();
    bob.Open();
    // Ring counts start from this number, so the two rings heard are 5 and 6.
    bob.InitialRingNumber = 5;
    std::vector<std::pair<TCallState, int>> heard;
    bob.OnCallState = [&](TObject*, TCallState state, int ring, int, int) {
        heard.emplace_back(state, ring);
    };
    ASSERT_EQ(alice.DialNumber(bob.number, 0), 0);
    // Long enough for the second ring, and too short for a third.
    Application.RunFor(8s);
    ASSERT_EQ(alice.Hangup(), 0);
    Settle();

    using testing::Pair;
    EXPECT_THAT(heard, ElementsAre(Pair(csOffering, 0), Pair(csRing, 5), Pair(csRing, 6),
                                   Pair(csOfferedCallDropped, 0)));
    EXPECT_EQ(bob.NumberOfActiveCalls, 0);
    EXPECT_EQ(bob.Answer(0), errors::CallNotOffered);
}

TEST_F(Calls, HeldCallStaysConnected) {
    Connect(alice, bob);
    ASSERT_EQ(alice.Hold(), 0);
    // Holding is not finished until messages are pumped, and until then the opposite request is
    // refused.
    EXPECT_EQ(alice.Unhold(), errors::RequestInProgress);
    Settle();
    // A held call still counts as connected, which is why the phone refuses to pick up another one
    // or to pass through.
    EXPECT_TRUE(alice.IsConnected);
    EXPECT_EQ(alice.PickUp(0), errors::CallInProgress);
    EXPECT_EQ(alice.Passthrough(true), errors::Failed);
    ASSERT_EQ(alice.Unhold(), 0);
    Settle();
    EXPECT_THAT(alice.states, ElementsAre(csOnHold, csUnhold));
    EXPECT_THAT(bob.states, IsEmpty());
}

// The first half has carol take a call that rings at bob; the second has bob pick up his own. Only
// the first counts as a picked-up call when the window is asked.
TEST_F(Calls, PickUpAnswersOrTakesOverARingingCall) {
    alice.Open();
    bob.Open();
    carol.Open();
    ASSERT_EQ(alice.DialNumber(bob.number, 0), 0);
    ASSERT_TRUE(bob.Await(csRing));
    ASSERT_EQ(carol.PickUp(0), 0);
    Settle();
    EXPECT_THAT(carol.states, ElementsAre(csConnected));
    // To bob, a call taken over by another phone looks like one that was dropped before he
    // answered.
    EXPECT_THAT(Take(bob.states), ElementsAre(csOffering, csRing, csOfferedCallDropped));
    const auto pickedUp = [](QXPhone& phone) {
        return SendMessage(phone.WindowHandle, WM_QXPHONE_ISPICKUPCALL, phone.cfGetCallHandle(), 0);
    };
    EXPECT_EQ(pickedUp(carol), 1);

    ASSERT_EQ(carol.Hangup(), 0);
    Settle();
    EXPECT_EQ(pickedUp(carol), 0);
    ASSERT_EQ(alice.DialNumber(bob.number, 0), 0);
    ASSERT_TRUE(bob.Await(csRing));
    ASSERT_EQ(bob.PickUp(0), 0);
    ASSERT_TRUE(bob.Await(csConnected));
    EXPECT_EQ(pickedUp(bob), 0);
}

TEST_F(Calls, EachIdentityIsReportedOnce) {
    std::vector<std::string> caller, called, connected, details;
    bob.OnCallerID = RecordIdentity(caller);
    bob.OnCalledID = RecordIdentity(called);
    alice.OnConnectedID = RecordIdentity(connected);
    bob.OnCallInfo = [&](TObject*, TTypeOfInfo type, const WideString& text, int number, int) {
        details.push_back(std::to_string(int(type)) + text.ToAnsi() + std::to_string(number));
    };
    exchange->SetName(alice.line, "Zoë");
    Connect(alice, bob);
    EXPECT_THAT(Take(caller), ElementsAre("0 101 Zoë"));
    EXPECT_THAT(called, ElementsAre("0 102 Extension 102"));
    EXPECT_THAT(connected, ElementsAre("0 102 Extension 102"));
    // Each entry is the type, the text and the number run together: "0Zoë0" is type 0 with the
    // name and number 0, and "22" is type 2 with no text and number 2.
    EXPECT_THAT(details, ElementsAre("0Zoë0", "22", "31"));

    ASSERT_EQ(alice.Hangup(), 0);
    Settle();
    ASSERT_EQ(alice.DialNumber("*67" + bob.number, 0), 0);
    Settle();
    // The prefix *67 withholds the caller's identity, so neither 101 nor the name may show up
    // here.
    EXPECT_THAT(caller, ElementsAre("153 BLO "));
}

TEST_F(Calls, DigitsAndTonesAreHeardExceptInPassthrough) {
    Connect(alice, bob);
    std::string digits;
    std::vector<int> tones;
    bob.OnDigitDetected = [&](TObject*, char digit, int) { digits += digit; };
    bob.OnToneDetected = [&](TObject*, int refNum, int) { tones.push_back(refNum); };
    const auto press = [&](const char* keys) {
        ASSERT_EQ(alice.GenerateDTMFDigits(keys), 0);
        Settle();
    };

    // The 42 is the reference number that OnToneDetected hands back.
    ASSERT_EQ(bob.MonitorTones(42, 40, 697, 1209, 0), 0);  // the key "1"
    press("1#a");
    ASSERT_EQ(bob.MonitorTonesCancel(), 0);
    press("1");
    ASSERT_EQ(bob.Passthrough(true), 0);
    Settle();
    press("2");
    ASSERT_EQ(bob.Passthrough(false), 0);
    Settle();
    press("3");

    // The "2" is missing because it was pressed during pass-through, and the "a" is reported as a
    // capital. The tone was heard once, as its monitoring had been cancelled before the second
    // "1".
    EXPECT_EQ(digits, "1#A13");
    EXPECT_THAT(tones, ElementsAre(42));
    // A carriage return would end the modem's command and let the rest pass for another, so the
    // whole string is refused.
    EXPECT_EQ(alice.GenerateDTMFDigits("1\rATH"), errors::Failed);
    EXPECT_EQ(carol.GenerateDTMFDigits("1"), errors::CallDisconnected);
}

TEST_F(Calls, EachDataCallHasAModemOfItsOwn) {
    int answers = 0;
    // Stands in for the program that asks for pass-through, and counts the answers posted to it.
    const UniqueWindow port(
        [&](TMessage& message) { answers += message.Msg == WM_QXPHONE_PASSTHROUGH; });
    const auto isOpen = [](CommHandle handle) {
        DCB state;
        return GetCommState(handle, state) == ERROR_SUCCESS;
    };
    CommHandle previous = 0;
    for (int call = 1; call <= 2; ++call) {
        Connect(alice, bob, mmData);
        CommHandle handle = 0;
        CommHandle again = 0;
        ASSERT_EQ(alice.GetCommHandle(handle), 0);
        ASSERT_EQ(alice.GetCommHandle(again), 0);
        // Asking twice within a call gives the same handle, while the second call must not get the
        // handle of the first.
        EXPECT_TRUE(isOpen(handle) && handle == again && handle != previous);
        ASSERT_EQ(SendMessage(alice.WindowHandle, WM_QXPHONE_PASSTHROUGH, 0, LPARAM(HWND(port))),
                  0);
        Settle();
        EXPECT_EQ(answers, call);

        ASSERT_EQ(alice.Hangup(), 0);
        EXPECT_EQ(alice.Hangup(), 0) << "the bearer mode is being restored";
        Settle();
        EXPECT_THAT(alice.states, ElementsAre(csWaitingDisconnection, csDisconnected));
        // The handle has to close with its call. It is also kept here for the comparison in the
        // next round.
        EXPECT_FALSE(isOpen(previous = handle));
        EXPECT_EQ(alice.GetCommHandle(handle), errors::CallDisconnected);
    }
}

// In fax mode the phone reports a connection at once and leaves the number in FaxDialCommand, for
// the fax to dial through the modem. The fax then tells the outcome by window messages, and the
// phone turns them into call states.
TEST_F(Calls, FaxModeLeavesDiallingAndItsOutcomeToTheFax) {
    alice.WaitForDialTone = true;
    const auto tell = [&](WPARAM what) {
        SendMessage(alice.WindowHandle, WM_QXPHONE_LINEEVENT, what, 0);
        Settle();
    };
    for (const auto& [what, state] :
         {std::pair{LineEventBusy, csBusy}, {LineEventNoDialTone, csNoDialTone}}) {
        Connect(alice, bob, mmFax);
        // The W, which makes the modem wait for a dial tone, comes from WaitForDialTone.
        EXPECT_EQ(alice.FaxDialCommand, "ATDW102\r");
        EXPECT_TRUE(alice.IsConnected);
        tell(LineEventFaxConnected);
        tell(what);
        // The same outcome told twice must end the call once.
        tell(what);
        EXPECT_THAT(Take(alice.states),
                    ElementsAre(csConnected, state, csWaitingDisconnection, csDisconnected));
        EXPECT_EQ(alice.FaxDialCommand, "");
        EXPECT_EQ(alice.NumberOfActiveCalls, 0);
    }
    // The exchange placed no call, so bob heard nothing.
    EXPECT_THAT(bob.states, IsEmpty());

    // Turning a caller away must not answer in the pass-through of the call before.
    carol.Open();
    ASSERT_EQ(carol.DialNumber(alice.number, 0), 0);
    ASSERT_TRUE(alice.Await(csRing));
    SendMessage(alice.WindowHandle, WM_QXPHONE_HANGUP, 0, alice.cfGetCallHandle());
    Settle();
    EXPECT_THAT(alice.states,
                ElementsAre(csOffering, csRing, csWaitingDisconnection, csDisconnected));
}

TEST_F(Calls, NumbersCannotCarryModemCommands) {
    // Transfer and ConsultCallDialNumber need a call to work on, so that the refusals below are
    // due to the number and not to a missing call.
    Connect(alice, bob);
    carol.Open(mmFax);
    // A carriage return, a semicolon with a command behind it, a carriage return with its top bit
    // set, and a backspace.
    for (const char* number : {"103\rATH", "103;H0", "103\x8D", "1\b"}) {
        EXPECT_EQ(carol.DialNumber(number, 0), errors::BadDialNumber);
        EXPECT_EQ(alice.Transfer(number), errors::BadDialNumber);
        EXPECT_EQ(alice.ConsultCallDialNumber(TConsultCallMode::ccmTransfer, number),
                  errors::BadDialNumber);
    }
    EXPECT_EQ(carol.FaxDialCommand, "");
    // A semicolon at the very end has no command behind it and is accepted.
    EXPECT_EQ(carol.DialNumber("103;", 0), 0);
}

TEST_F(Calls, MonitorFollowsACallButCannotTouchIt) {
    // A second phone on bob's line, so it sees the states of his call.
    Party monitor(bob.line);
    monitor.LinePrivilege = TLinePrivilege::lpMonitor;
    monitor.Open();
    Connect(alice, bob);
    Settle();
    EXPECT_EQ(monitor.Hangup(), errors::NotCallOwner);
    ASSERT_EQ(monitor.LineActive(monitor.line, false), 0);
    Settle();
    // The last state comes from closing the monitor's own line; the call itself goes on, as the
    // next check shows.
    EXPECT_THAT(monitor.states, ElementsAre(csOffering, csRing, csConnected, csDisconnected));
    EXPECT_TRUE(alice.IsConnected && bob.IsConnected);
}

TEST_F(Calls, PhoneDestroyedInMidCallSaysNothingAndFreesTheLine) {
    // Optional, so that the phone can be destroyed and made again on the same line within the
    // test.
    std::optional<Party> eve(4);
    Connect(*eve, bob, mmData);
    CommHandle handle = 0;
    ASSERT_EQ(eve->GetCommHandle(handle), 0);
    ASSERT_EQ(eve->Passthrough(true), 0);
    // From here on every one of these events is a failure, including those that the destructor
    // might raise.
    eve->OnCallState = [](auto...) { ADD_FAILURE(); };
    eve->OnLineState = [](auto...) { ADD_FAILURE(); };
    eve->OnBeforeDisconnect = [](auto...) { ADD_FAILURE(); };
    eve.reset();
    Settle();
    EXPECT_THAT(bob.states,
                ElementsAre(csRemotePartyDisconnected, csWaitingDisconnection, csDisconnected));
    // Closing fails because the handle already went with the phone.
    EXPECT_FALSE(CloseHandle(handle));
    Connect(bob, eve.emplace(4), mmData);
}

TEST_F(Calls, ClosingTheLineEndsItsCalls) {
    Connect(alice, bob);
    int warnings = 0;
    alice.OnBeforeDisconnect = [&](TObject*, int) { ++warnings; };
    // Left unfinished on purpose: the line closes while the request is pending, and csOnHold must
    // not turn up afterwards.
    ASSERT_EQ(alice.Hold(), 0);
    ASSERT_EQ(alice.LineActive(alice.line, false), 0);
    // Leaves plenty of time for a late reply or state to show itself.
    Application.RunFor(20s);
    EXPECT_EQ(warnings, 1);
    EXPECT_THAT(alice.states, ElementsAre(csDisconnected));
    EXPECT_EQ(alice.NumberOfActiveCalls + bob.NumberOfActiveCalls, 0);
    Connect(alice, bob);
}

TEST_F(Calls, HandlersThatPumpOrThrowLoseNothing) {
    alice.Open();
    bob.Open();
    bob.answers = true;
    int exceptions = 0;
    const ScopedValue counting(Application.OnException, [&](auto&&...) { ++exceptions; });
    // Pumping inside a handler lets later events arrive before the current one has been dealt
    // with, which must neither lose nor reorder states.
    alice.OnTAPIEvent = [](auto...) { Settle(); };
    bob.OnCallerID = [](auto...) { Settle(); };
    alice.onState = [](TCallState) { throw Exception("from a handler"); };
    ASSERT_EQ(alice.DialNumber(bob.number, 0), 0);
    Settle();
    ASSERT_EQ(bob.Hangup(), 0);
    Settle();
    EXPECT_THAT(bob.states, ElementsAre(csOffering, csRing, csConnected, csWaitingDisconnection,
                                        csDisconnected));
    EXPECT_THAT(alice.states, ElementsAre(csDialing, csProceeding, csRingBack, csConnected,
                                          csRemotePartyDisconnected));
    // One for each of alice's five states: every throw reached Application.OnException, and none
    // kept the next state from arriving.
    EXPECT_EQ(exceptions, 5);
}

}  // namespace
}  // namespace marvix::test
