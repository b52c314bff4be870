/*
 * Drives phones through transfers, consultation calls and conferences, and checks which events
 * each party gets and who hears whom in the end. The Transfers fixture starts every test with
 * Alice and Bob connected. A request returns 0 once it is accepted, and its outcome arrives as
 * events, so the tests call Settle before they compare anything. Interruptions replays one
 * conference story over and over, letting a handler act one event later each time, until the story
 * has no such event left.
 */
#include "Phones.h"

namespace marvix::test {
namespace {

using enum TConsultCallMode;

/// Alice is talking to Bob, and Carol answers whoever calls her.
class Transfers : public Parties {
protected:
    Transfers() {
        Connect(alice, bob);
        // Read while the call to Bob is the only one, because the handle that cfGetCallHandle
        // returns can stand for another call later on.
        primary = alice.cfGetCallHandle();
        carol.Open();
        carol.answers = true;
        alice.OnConsultCallState = [this](TObject*, TConsultCallState state, int, int call,
                                          int of) {
            consulted.push_back(state);
            consultation = call;
            // Every consultation event must name the call to Bob as the one it belongs to,
            // whichever test is running.
            EXPECT_EQ(of, primary);
        };
    }

    // Take and the clearing at the end leave both lists empty, so a test sees just what follows
    // the connected consultation. Alice's own states are kept, which is why some tests still find
    // the csOnHold from this step. A failed ASSERT leaves this helper only, not the test that
    // called it.
    void Consult(TConsultCallMode mode) {
        ASSERT_EQ(alice.ConsultCallDialNumber(mode, carol.number), 0);
        Settle();
        ASSERT_THAT(Take(consulted), ElementsAre(ccsStarted, ccsDialTone, ccsDialing, ccsProceeding,
                                                 ccsRingBack, ccsConnected));
        carol.states.clear();
    }

    /// Makes a second call, to Carol, and returns it.
    int HoldAndCall() {
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_EQ(alice.Hold(), 0);
        Settle();
        Connect(alice, carol);
        return alice.cfGetCallHandle();
    }

    // Tests one direction of the speech path: the speaker sends a digit, and the listener's
    // handler notes whether it arrives before things have settled. The handler refers to a local
    // variable, so it must not stay installed after the return.
    static bool Hears(Party& listener, Party& speaker) {
        bool heard = false;
        const ScopedValue listening(listener.OnDigitDetected, [&](auto...) { heard = true; });
        EXPECT_EQ(speaker.GenerateDTMFDigits("5"), 0);
        Settle();
        return heard;
    }

    // A call between two of the parties counts once at each end, so one remaining conversation
    // gives 2.
    [[nodiscard]] int CallsLeft() const {
        return alice.NumberOfActiveCalls + bob.NumberOfActiveCalls + carol.NumberOfActiveCalls;
    }

    int primary = 0;
    int consultation = 0;
    std::vector<TConsultCallState> consulted;
};

TEST_F(Transfers, BlindTransferSendsTheFarEndOn) {
    std::vector<std::string> caller, redirecting, redirection;
    carol.OnCallerID = RecordIdentity(caller);
    carol.OnRedirectingID = RecordIdentity(redirecting);
    bob.OnRedirectionID = RecordIdentity(redirection);
    ASSERT_EQ(alice.Transfer(carol.number), 0);
    Settle();
    // Alice is out of the call, while Bob sees no change of state at all: his call simply goes on
    // with Carol.
    EXPECT_THAT(alice.states, ElementsAre(csDisconnected));
    EXPECT_THAT(bob.states, IsEmpty());
    EXPECT_THAT(carol.states, ElementsAre(csOffering, csRing, csConnected));
    // Carol, at 103, is shown Bob as the caller and Alice as the one who sent him on; Bob is told
    // of Carol. The leading 0 is the error value of the event.
    EXPECT_THAT(caller, ElementsAre("0 102 Extension 102"));
    EXPECT_THAT(redirecting, ElementsAre("0 101 Extension 101"));
    EXPECT_THAT(redirection, ElementsAre("0 103 Extension 103"));
    EXPECT_TRUE(Hears(carol, bob));
}

TEST_F(Transfers, AfterAFailedTransferTheFarEndsLeavingIsStillNews) {
    // The request itself is accepted; that the number is bad comes later, through the failures
    // list.
    ASSERT_EQ(alice.Transfer("999"), 0);
    Settle();
    ASSERT_EQ(bob.Hangup(), 0);
    Settle();
    EXPECT_THAT(alice.failures, ElementsAre(errors::BadDialNumber));
    // The csError of the transfer must not swallow the later events: Bob's hanging up is still
    // reported in full.
    EXPECT_THAT(alice.states, ElementsAre(csError, csRemotePartyDisconnected,
                                          csWaitingDisconnection, csDisconnected));
}

TEST_F(Transfers, SupervisedTransfer) {
    EXPECT_EQ(alice.ConsultCallComplete(), errors::NoConsultationCall);
    Consult(ccmTransfer);
    // Bob is on hold during the consultation, so Carol cannot hear him yet.
    EXPECT_FALSE(Hears(carol, bob));
    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    // There is no Settle between the two requests, so the first is still under way and the second
    // is refused.
    EXPECT_EQ(alice.ConsultCallComplete(), errors::RequestInProgress);
    Settle();
    EXPECT_THAT(alice.states, ElementsAre(csOnHold, csDisconnected));
    EXPECT_THAT(consulted, ElementsAre(ccsDisconnected));
    EXPECT_EQ(alice.NumberOfActiveCalls, 0);
    EXPECT_TRUE(Hears(carol, bob));
}

TEST_F(Transfers, BusyConsultationCancelsItselfAndAnotherCanFollow) {
    // Bob is already talking to Alice, so his number is busy.
    ASSERT_EQ(alice.ConsultCallDialNumber(ccmTransfer, bob.number), 0);
    Settle();
    EXPECT_THAT(Take(consulted),
                ElementsAre(ccsStarted, ccsDialTone, ccsDialing, ccsBusy, ccsDisconnected));
    // The busy consultation has ended by itself, which leaves nothing to cancel.
    EXPECT_EQ(alice.ConsultCallCancel(), errors::NoConsultationCall);

    Consult(ccmTransfer);
    ASSERT_EQ(alice.ConsultCallCancel(), 0);
    Settle();
    EXPECT_THAT(consulted, ElementsAre(ccsDisconnected));
    // Cancelling a transfer consultation does not bring the first call back; it stays on hold
    // until it is resumed here.
    ASSERT_EQ(alice.Unhold(), 0);
    Settle();
    EXPECT_EQ(alice.states.back(), csUnhold);
    EXPECT_TRUE(Hears(alice, bob));
}

TEST_F(Transfers, BusySecondConsultationLeavesTheFirstAlone) {
    Consult(ccmTransfer);
    // A consultation with Carol is still open when this one meets a busy number. Completing
    // afterwards must join Bob to Carol, not to the call that failed.
    ASSERT_EQ(alice.ConsultCallDialNumber(ccmTransfer, bob.number), 0);
    Settle();
    EXPECT_THAT(carol.states, IsEmpty());
    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    Settle();
    EXPECT_TRUE(Hears(carol, bob));
}

TEST_F(Transfers, TransferBeforeTheAnswerShowsWhoIsNowCalling) {
    std::vector<std::string> caller;
    carol.OnCallerID = RecordIdentity(caller);
    carol.answers = false;
    ASSERT_EQ(alice.ConsultCallDialNumber(ccmTransfer, carol.number), 0);
    Settle();
    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    Settle();
    // Carol's phone is still ringing when Alice leaves, so the caller shown changes from Alice to
    // Bob before anyone answers.
    EXPECT_THAT(caller, ElementsAre("0 101 Extension 101", "0 102 Extension 102"));
    ASSERT_EQ(carol.Answer(0), 0);
    Settle();
    EXPECT_TRUE(Hears(carol, bob));
}

TEST_F(Transfers, ClosingTheLineWarnsOfThePrimaryCallOnly) {
    alice.OnConnectedID = [](auto...) {};  // which puts the consultation into the call table
    Consult(ccmTransfer);
    std::vector<int> warned;
    alice.OnBeforeDisconnect = [&](TObject*, int call) { warned.push_back(call); };
    ASSERT_EQ(alice.LineActive(alice.line, false), 0);
    Settle();
    // The consultation is in the call table too and ends with the line, yet the handler is told of
    // the primary call alone.
    EXPECT_THAT(warned, ElementsAre(primary));
    EXPECT_EQ(CallsLeft(), 0);
}

TEST_F(Transfers, ConsultationCallCanBeHungUpByItself) {
    alice.OnConnectedID = [](auto...) {};  // which gives it an entry in the call table as well
    Consult(ccmTransfer);
    // Hangup acts on the call whose handle is set, so this aims it at the consultation instead of
    // the primary call.
    alice.cfSetCallHandle(consultation);
    ASSERT_EQ(alice.Hangup(), 0);
    Settle();
    // The end is reported through the consultation events, and the call to Bob stays up, counted
    // once at his end and once at Alice's.
    EXPECT_THAT(consulted, ElementsAre(ccsWaitingDisconnection, ccsDisconnected));
    EXPECT_TRUE(alice.IsCallConnected(primary));
    EXPECT_EQ(CallsLeft(), 2);
}

TEST_F(Transfers, ConferenceIsHungUpInThreeStages) {
    Consult(ccmConference);
    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    Settle();
    // Unlike a consultation for a transfer, one for a conference leaves no csOnHold among the
    // states here.
    EXPECT_THAT(Take(alice.states), ElementsAre(csInConference));
    EXPECT_THAT(Take(consulted), ElementsAre(ccsDisconnected));
    EXPECT_TRUE(Hears(carol, bob) && Hears(bob, carol) && Hears(carol, alice));

    std::vector<std::string> steps;
    // Notes just two kinds of event, replies to requests and calls becoming idle, so that the
    // order of the stages can be read off. A handle that is neither the primary nor the
    // consultation call is taken for the conference.
    alice.OnTAPIEvent = [&](TObject*, int event, int call, int param1, int, int) {
        if (event == LINE_REPLY) steps.emplace_back("reply");
        if (event == LINE_CALLSTATE && param1 == LINECALLSTATE_IDLE) {
            steps.emplace_back(call == primary        ? "primary"
                               : call == consultation ? "consultation"
                                                      : "conference");
        }
    };
    ASSERT_EQ(alice.Hangup(), 0);
    Settle();
    // Each stage waits for the one before: a request is answered, its call becomes idle, and then
    // the next call is dropped. The conference goes first and the primary call last.
    EXPECT_THAT(steps,
                ElementsAre("reply", "conference", "reply", "consultation", "reply", "primary"));
    // The three stages look like one ordinary hang-up to the user of the phone, and the
    // consultation list stays empty.
    EXPECT_THAT(alice.states, ElementsAre(csWaitingDisconnection, csDisconnected));
    EXPECT_THAT(consulted, IsEmpty());
    EXPECT_EQ(CallsLeft(), 0);
}

TEST_F(Transfers, ConferenceIsHeldAndResumedThroughItsPrimaryCall) {
    Consult(ccmConference);
    ASSERT_EQ(alice.ConsultCallComplete(), 0);
    Settle();
    ASSERT_EQ(alice.Hold(), 0);
    Settle();
    EXPECT_FALSE(Hears(bob, alice));
    ASSERT_EQ(alice.Unhold(), 0);
    Settle();
    // Resuming a conference is reported as csInConference again, not as csUnhold.
    EXPECT_THAT(alice.states, ElementsAre(csInConference, csOnHold, csInConference));
    EXPECT_TRUE(Hears(bob, alice) && Hears(carol, bob));
}

TEST_F(Transfers, CancelledConferenceBecomesACallAgain) {
    Consult(ccmConference);
    ASSERT_EQ(alice.ConsultCallCancel(), 0);
    Settle();
    EXPECT_THAT(alice.states, ElementsAre(csInConference, csRemovedFromConference));
    EXPECT_THAT(consulted, ElementsAre(ccsDisconnected));
    // No Unhold is needed here, in contrast to a cancelled consultation for a transfer.
    EXPECT_TRUE(Hears(alice, bob));
}

TEST_F(Transfers, TwoCallsAreJoined) {
    const int second = HoldAndCall();
    // A handle of 0 counts as a call that is gone, while naming the same call twice is a bad
    // handle.
    EXPECT_EQ(alice.TransferAToB(primary, 0), errors::CallDisconnected);
    EXPECT_EQ(alice.TransferAToB(primary, primary), errors::BadCallHandle);
    ASSERT_EQ(alice.TransferAToB(primary, second), 0);
    Settle();
    // One csDisconnected comes for each of the two calls, since Alice drops out of both.
    EXPECT_THAT(alice.states, ElementsAre(csDisconnected, csDisconnected));
    EXPECT_TRUE(Hears(carol, bob));
}

TEST_F(Transfers, TwoCallsBecomeAConferenceCall) {
    const int second = HoldAndCall();
    ASSERT_EQ(alice.CreateConferenceCall(primary, second, 9), 0);
    Settle();
    EXPECT_THAT(alice.states, ElementsAre(csInConference, csInConference, csConnected));
    // The two joined calls remain active and the conference itself is the third.
    EXPECT_EQ(alice.NumberOfActiveCalls, 3);
    EXPECT_TRUE(Hears(carol, bob));
    // A single Hangup has to end all three calls.
    ASSERT_EQ(alice.Hangup(), 0);
    Settle();
    EXPECT_THAT(alice.failures, IsEmpty());
    EXPECT_EQ(CallsLeft(), 0);
}

// Whatever a handler does, at whichever event of a conference, every line is free in the end.
class Interruptions : public Parties {
protected:
    using Action = std::function<void(std::unique_ptr<QXPhone>&)>;

    /// False when the story has no such event.
    bool InterruptAt(int event, const Action& action) {
        auto phone = std::make_unique<QXPhone>();
        int events = 0;
        // The handlers share one count through their captured references. It is raised before the
        // action runs, so events that arrive while the action is pumping get later numbers and
        // cannot start it a second time.
        const auto heard = [&](auto&&...) {
            if (events++ == event) action(phone);
        };
        phone->OnLineState = heard;
        phone->OnCallState = heard;
        phone->OnConsultCallState = heard;
        phone->OnBeforeDisconnect = heard;
        phone->OnCalledID = phone->OnConnectedID = heard;
        phone->OnTAPIEvent = heard;
        const std::function<int()> story[] = {
            [&] { return phone->LineActive(4, true); },
            [&] { return phone->DialNumber(bob.number, 0); },
            [&] { return phone->ConsultCallDialNumber(ccmConference, carol.number); },
            [&] { return phone->ConsultCallComplete(); },
            [&] { return phone->Hangup(); },
            [&] { return phone->DialNumber(bob.number, 0); },
            [&] { return bob.Hangup(); },
            [&] { return phone->DialNumber(bob.number, 0); },
            [&] { return phone->LineActive(4, false); },
        };
        for (const auto& step : story) {
            // The action may have destroyed the phone. Results of the steps are ignored, as any
            // later request may rightly be refused after an interruption.
            if (phone) step();
            Settle();
        }
        // Events are numbered from 0, so number 5 has happened once the count is 6. This must be
        // read before the cleaning up below adds events of its own.
        const bool interrupted = events > event;
        // Disarms the action. If the story had 70 events and number 70 was asked for, the first
        // event of the closing below would otherwise set it off.
        event = -1;
        if (phone) {
            EXPECT_EQ(phone->LineActive(4, false), 0);
            Settle();
            EXPECT_EQ(phone->NumberOfActiveCalls, 0);
        }
        // Both parties serve every replay, so a call left over here would spoil the next one as
        // well.
        EXPECT_EQ(bob.NumberOfActiveCalls + carol.NumberOfActiveCalls, 0);
        return interrupted;
    }
};

TEST_F(Interruptions, HandlerMayHangUpCloseReopenPumpOrDestroy) {
    for (Party* party : {&bob, &carol}) {
        party->Open();
        party->answers = true;
    }
    const Action actions[] = {
        [](auto& phone) { static_cast<void>(phone->Hangup()); },
        [](auto& phone) { static_cast<void>(phone->LineActive(4, false)); },
        [](auto& phone) {
            // LineActive returns 0 on success, so the line is reopened only if closing it was
            // accepted.
            static_cast<void>(phone->LineActive(4, false) || phone->LineActive(4, true));
        },
        [](auto&) { Settle(); },
        [](auto& phone) { phone.reset(); },
    };
    for (const Action& action : actions) {
        int event = 0;
        // Takes the events in turn until the story is over before the wanted number is reached.
        while (InterruptAt(event, action)) {
            ASSERT_FALSE(HasFailure()) << "action " << &action - actions << " at event " << event;
            ++event;
        }
        // Guards against a story that breaks off early, which would end the loop after a few
        // events and pass without having tested much.
        EXPECT_GT(event, 60);
    }
}

}  // namespace
}  // namespace marvix::test
