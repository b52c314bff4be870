// What the exchange never does: replies that fail or stay away, a line that is lost, other
// hardware.

#include "Phones.h"

namespace marvix::test {
namespace {

/// A line whose every request is accepted and then left to the test.
class ScriptedLine : public LineProvider, public LineDevice {
public:
    // Each request goes through Accept of the owning line, so it is noted, its reply is kept, and
    // refusal is the result. The state of a call changes only when a test calls ReportState.
    struct Call : LineCall {
        explicit Call(ScriptedLine& of) : line(of) {}
        CallInfo Info() const override { return info; }
        TapiResult Answer(DWORD, Reply reply) override { return line.Accept("answer", reply); }
        TapiResult Drop(Reply reply) override { return line.Accept("drop", reply); }
        TapiResult Hold(Reply reply) override { return line.Accept("hold", reply); }
        TapiResult SetupTransfer(Reply reply) override { return line.Accept("consult", reply); }
        TapiResult Dial(const AnsiString& number, Reply reply) override {
            return line.Accept("dial " + number, reply);
        }
        TapiResult SetBearerMode(DWORD mode, RateRange rates, Reply reply) override {
            using std::to_string;
            return line.Accept("bearer " + to_string(mode) + " at " + to_string(rates.minRate) +
                                   "-" + to_string(rates.maxRate),
                               reply);
        }

        std::shared_ptr<ByteChannel> Modem() override { return modem; }

        ScriptedLine& line;
        CallInfo info;
        std::shared_ptr<ByteChannel> modem;
    };

    struct Handset : PhoneDevice {
        explicit Handset(ScriptedLine& of) : line(of) {}
        PhoneCaps Caps() const override { return {.handset = {.modes = 0xF, .gain = true}}; }
        PhoneStatus Status() const override { return {}; }
        TapiResult SetHookSwitch(DWORD, DWORD, Reply reply) override {
            return line.Accept("hook", reply);
        }
        TapiResult SetGain(DWORD, DWORD level, Reply reply) override {
            return line.Accept("gain " + std::to_string(level), reply);
        }

        ScriptedLine& line;
    };

    std::vector<LineDevice*> Lines() override { return {this}; }
    LineCaps Caps() override {
        // The hook runs before caps is copied, so a test can act in the middle of a query.
        Raise(onCaps);
        return caps;
    }
    PhoneDevice* Phone() override { return &handset; }
    TapiResult Open() override { return refusal; }
    void Configure(const ModemConfig& value) override { config = value; }
    TapiResult MakeCall(const AnsiString& number, const CallParams&, Reply reply) override {
        return Accept("call " + number, reply);
    }
    TapiResult DevSpecific(LineCall*, ByteView block, Reply reply) override {
        std::string words;
        // Four bytes become one decimal number and a space: the DWORDs 65537, 0, 1 and 6 are noted
        // as "65537 0 1 6 ", and expected texts need that last space.
        for (std::size_t at = 0; at < block.size(); at += 4) {
            words += std::to_string(LoadLittleEndian<DWORD>(block, at)) + " ";
        }
        return Accept(words, reply);
    }

    TapiResult Accept(std::string request, Reply reply) {
        requests.push_back(std::move(request));
        // Only the newest reply is within reach of a test. After two dials in a row, Succeed or
        // Fail answers the second one.
        latest = reply;
        return refusal;
    }

    LineCaps caps{.addresses = {""},
                  .mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM |
                                LINEMEDIAMODE_G3FAX};
    Handset handset{*this};
    ModemConfig config;
    // Zero accepts a request. Any other value is returned at once as its error, and stays in force
    // until a test sets it back.
    TapiResult refusal = 0;
    std::vector<std::string> requests;
    Reply latest;
    std::function<void()> onCaps;
};

class Failures : public VirtualTime {
protected:
    Failures() {
        SetRegistryFolder(folder.Path());
        SetLineProvider(line);
        RecordLine(phone, lineEvents);
    }
    ~Failures() override {
        SetLineProvider(nullptr);
        SetRegistryFolder("");
    }

    void Open(TMediaMode mode = mmVoice) {
        phone.Open(mode);
        // Opening makes requests of its own, such as "hook" and "gain 65535". They are cleared so
        // that a test sees only what it causes itself.
        line->requests.clear();
        lineEvents.clear();
    }

    void Offer(TMediaMode mode = mmVoice) {
        Open(mode);
        line->Offer(call);
        Settle();
    }

    void Connect() {
        Offer();
        ASSERT_EQ(phone.Answer(0), 0);
        line->latest.Succeed();
        call->ReportState(LINECALLSTATE_CONNECTED);
        Settle();
        phone.states.clear();
        line->requests.clear();
    }

    void Fail(TapiResult error) {
        line->latest.Fail(error);
        Settle();
    }

    // Declared before call, which holds a plain reference to it: members are destroyed in reverse
    // order.
    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    std::shared_ptr<ScriptedLine::Call> call = std::make_shared<ScriptedLine::Call>(*line);
    std::vector<LineEvent> lineEvents;
    Party phone{0};
};

TEST_F(Failures, DiallingTimesOutAndALateCallCanStillBeEnded) {
    Open();
    // Both dials still fail between 10 s and 10.15 s, so -1 means neither an endless limit nor one
    // that has already passed.
    phone.TimeOut = -1;
    ASSERT_EQ(phone.DialNumber("1", 0), 0);
    ASSERT_EQ(phone.DialNumber("2", 0), 0);
    EXPECT_EQ(phone.LineReactivate(true), errors::RequestInProgress);
    Application.RunFor(10s);
    EXPECT_THAT(lineEvents, IsEmpty());
    Application.RunFor(150ms);
    EXPECT_THAT(lineEvents, ElementsAre(LineEvent(lsError, 113), LineEvent(lsError, 113)));
    EXPECT_FALSE(Application.HandleMessage()) << "the timer has stopped";

    // This answers the dial of "2" after its timeout was reported. The phone must still take the
    // call, or Hangup would have nothing to drop.
    line->latest.Succeed(call);
    call->ReportState(LINECALLSTATE_DIALING);
    ASSERT_TRUE(phone.Await(csDialing));
    EXPECT_EQ(phone.Hangup(), 0);
    EXPECT_EQ(line->requests.back(), "drop");
}

TEST_F(Failures, CallThatIsMadeForAClosedLineIsDropped) {
    Open();
    ASSERT_EQ(phone.DialNumber("1", 0), 0);
    ASSERT_EQ(phone.LineActive(0, false), 0);
    line->latest.Succeed(call);
    Settle();
    EXPECT_THAT(line->requests, ElementsAre("call 1", "drop"));
    // Only the fixture's own pointer is left, so the phone no longer holds the dropped call.
    EXPECT_EQ(call.use_count(), 1);
}

TEST_F(Failures, DataCallGetsFiftySecondsToBeAnswered) {
    Offer(mmData);
    ASSERT_EQ(phone.Answer(0), 0);
    // After exactly 50 s the limit has not struck yet; the next Settle brings it, and the phone
    // then drops the call without being asked.
    Application.RunFor(50s);
    EXPECT_THAT(Take(phone.states), ElementsAre(csOffering));
    Settle();
    EXPECT_THAT(phone.states, ElementsAre(csWaitingDisconnection, csError));
    EXPECT_THAT(phone.failures, ElementsAre(errors::TelephonyTimeOut));
    EXPECT_THAT(line->requests, ElementsAre("answer", "drop"));
}

TEST_F(Failures, ConnectedCallNeedNotWaitForTheReplyToItsAnswer) {
    Offer();
    ASSERT_EQ(phone.Answer(0), 0);
    // The reply to "answer" is never given. The connected state alone must end that request, or
    // Hold would be refused.
    call->ReportState(LINECALLSTATE_CONNECTED);
    Settle();
    EXPECT_EQ(phone.Hold(), 0);
}

TEST_F(Failures, RefusalsAndFailedRepliesHaveTheirCodes) {
    line->refusal = LINEERR_ALLOCATED;
    // An error returned at once becomes the result of the method. One that comes through the
    // reply, as below, has to be an event, because the method has already returned 0.
    EXPECT_EQ(phone.LineActive(0, true), errors::LineAllocated);
    line->refusal = 0;
    Connect();
    EXPECT_EQ(phone.Transfer("1"), errors::CallFailed);
    line->refusal = LINEERR_CALLUNAVAIL;
    EXPECT_EQ(phone.DialNumber("1", 0), errors::LineUnavailable);
    line->refusal = 0;

    ASSERT_EQ(phone.DialNumber("1", 0), 0);
    Fail(LINEERR_INVALADDRESS);
    ASSERT_EQ(phone.ExtDevHandSet.SetMicSpeakerState(TMicSpeakerState::msMicOnSpeakerOn), 0);
    Fail(PHONEERR_OPERATIONFAILED);
    // Dialling and the handset report their failed replies as line events, while the hold and the
    // passthrough below concern a call and report to failures.
    EXPECT_THAT(lineEvents, ElementsAre(LineEvent(lsError, errors::BadDialNumber),
                                        LineEvent(lsError, errors::MicSpeakerState)));

    // The message below names this window in its LPARAM as the one to be answered, so it has to
    // live until the failed reply is settled.
    const UniqueWindow port([](TMessage&) { ADD_FAILURE() << "a failed switch has no answer"; });
    ASSERT_EQ(phone.Hold(), 0);
    Fail(LINEERR_OPERATIONFAILED);
    ASSERT_EQ(SendMessage(phone.WindowHandle, WM_QXPHONE_PASSTHROUGH, 0, LPARAM(HWND(port))), 0);
    Fail(LINEERR_NOMEM);
    EXPECT_THAT(phone.failures, ElementsAre(errors::CallFailed, errors::OutOfMemory));
}

TEST_F(Failures, HangupGoesOnWhenTheBearerModeIsNotRestored) {
    Connect();
    ASSERT_EQ(phone.Passthrough(true), 0);
    line->latest.Succeed();
    Settle();
    ASSERT_EQ(phone.Hangup(), 0);
    Settle();
    // "drop" is not in the list yet, because Hangup first restores the bearer mode and waits for
    // that reply.
    EXPECT_THAT(Take(line->requests),
                ElementsAre("bearer 64 at 28800-57600", "bearer 1 at 0-111000"));
    Fail(LINEERR_OPERATIONFAILED);
    // A failed restoration is reported, but it must not keep the call from being dropped.
    EXPECT_THAT(line->requests, ElementsAre("drop"));
    EXPECT_THAT(phone.failures, ElementsAre(errors::HangupFailed));
}

TEST_F(Failures, ConsultationGetsItsBearerModeBackBeforeItIsDropped) {
    Connect();
    ASSERT_EQ(phone.Passthrough(true), 0);
    line->latest.Succeed();
    Settle();
    int consultation = 0;
    phone.OnConsultCallState = [&](TObject*, TConsultCallState, int, int call, int) {
        consultation = call;
    };
    ASSERT_EQ(phone.ConsultCallDialNumber(TConsultCallMode::ccmTransfer, "2"), 0);
    line->latest.Succeed(std::make_shared<ScriptedLine::Call>(*line));
    Settle();
    line->requests.clear();

    // Hangup ends the selected call, so the consultation is selected first. The test switched the
    // bearer mode on the first call only, yet it is restored here before the drop.
    phone.cfSetCallHandle(consultation);
    ASSERT_EQ(phone.Hangup(), 0);
    EXPECT_THAT(Take(line->requests), ElementsAre("bearer 1 at 0-111000"));
    line->latest.Succeed();
    Settle();
    EXPECT_THAT(line->requests, ElementsAre("drop"));
}

TEST_F(Failures, FaxAsksForItsFixedRate) {
    Connect();
    ASSERT_EQ(SendMessage(phone.WindowHandle, WM_QXPHONE_PASSTHROUGH, 1, 0), 0);
    EXPECT_THAT(line->requests, ElementsAre("bearer 64 at 19200-19200"));

    // Offer clears the earlier requests. Answering a fax call asks for the bearer mode first, and
    // "answer" is not sent while that reply is outstanding.
    Offer(mmFax);
    ASSERT_EQ(phone.Answer(0), 0);
    EXPECT_THAT(line->requests, ElementsAre("bearer 64 at 19200-19200"));
}

TEST_F(Failures, FailedConsultationDoesNotStandInTheWayOfTheNext) {
    Connect();
    phone.WaitForDialTone = true;
    std::vector<int> codes;
    phone.OnConsultCallState = [&](TObject*, TConsultCallState state, int code, int, int) {
        if (state == ccsError) codes.push_back(code);
    };
    const auto consult = [&] {
        ASSERT_EQ(phone.ConsultCallDialNumber(TConsultCallMode::ccmTransfer, "2"), 0);
    };
    // The first consultation fails by its reply, the second gets no reply and times out within 11
    // s, and the third comes into being. Each failure must clear the way, or the next attempt
    // would be refused.
    consult();
    Fail(LINEERR_OPERATIONUNAVAIL);
    consult();
    Application.RunFor(11s);
    consult();
    const auto consultation = std::make_shared<ScriptedLine::Call>(*line);
    line->latest.Succeed(consultation);
    consultation->ReportState(LINECALLSTATE_DIALTONE);
    // The consultation exists now but "dial W2" gets no reply, so this timeout goes to failures
    // and adds nothing to codes.
    Application.RunFor(11s);

    EXPECT_THAT(codes, ElementsAre(errors::LineSetup, errors::TelephonyTimeOut));
    EXPECT_THAT(phone.failures, ElementsAre(errors::TelephonyTimeOut));
    EXPECT_EQ(phone.ConsultCallCancel(), 0);
    EXPECT_THAT(line->requests, ElementsAre("consult", "consult", "consult", "dial W2", "drop"));
}

TEST_F(Failures, LostLineEndsItsCallAndCanBeOpenedAgain) {
    Connect();
    // This request is still open when the line is lost. The 20 s that follow bring no csError, so
    // its time limit has to end with the line.
    ASSERT_EQ(phone.Hold(), 0);
    line->ReportClosed();
    Application.RunFor(20s);
    EXPECT_THAT(phone.states, ElementsAre(csDisconnected));
    EXPECT_THAT(lineEvents, ElementsAre(LineEvent(lsDeactivated, 0)));
    EXPECT_EQ(call.use_count(), 1);
    EXPECT_FALSE(phone.IsActive);

    Open();
    EXPECT_NE(phone.cfGetPhoneHandle(), 0);
    // Without a Settle the notice of the loss is still on its way when the line is opened again.
    // It concerns the old opening and must not close the new one.
    line->ReportClosed();
    EXPECT_EQ(phone.LineReactivate(true), 0) << "before the phone has heard of the loss";
    Settle();
    EXPECT_TRUE(phone.IsActive);
}

TEST_F(Failures, LineThatFailsToCloseStillClosesTheModemsOfItsCalls) {
    struct Silence : ByteChannel {
        std::size_t Read(std::span<Byte>) override { return 0; }
        std::size_t Write(ByteView bytes) override { return bytes.size(); }
        bool Purge(bool, bool) override { return true; }
    };
    call->modem = std::make_shared<Silence>();
    Connect();
    CommHandle modem = 0;
    ASSERT_EQ(phone.GetCommHandle(modem), 0);
    // Closing the handle behind the phone's back makes its own close fail with LineClose. It must
    // go on to close the modem handle all the same, which leaves nothing for CloseHandle below.
    ASSERT_EQ(lineClose(phone.cfGetLineHandle()), 0) << "as if the line had been lost";
    EXPECT_EQ(phone.LineActive(0, false), errors::LineClose);
    EXPECT_FALSE(CloseHandle(modem)) << "the phone has closed it already";
}

TEST_F(Failures, AddressThatCannotBeAskedAboutFailsTheQuery) {
    struct NoLines : LineProvider {
        std::vector<LineDevice*> Lines() override { return {}; }
    };
    int asked = 0;
    line->onCaps = [&] {
        // The provider is swapped inside the second request for the line's capabilities. That
        // request is still answered, because the fixture keeps the line alive, but the address is
        // then sought among no lines.
        if (++asked == 2) SetLineProvider(std::make_shared<NoLines>());  // the address is next
    };
    TLineCaps caps;
    EXPECT_EQ(phone.GetLineCaps(0, caps), errors::Failed) << "not errors::BadLineDevice";
}

TEST_F(Failures, CallerBecomesKnownLateOnALineWithWideStrings) {
    line->caps.wideStrings = true;
    std::vector<std::string> heard;
    phone.OnCallerID = RecordIdentity(heard);
    Offer();
    EXPECT_THAT(heard, IsEmpty());
    const std::string longName(2000, 'n');
    // Six reports give five events, since two empty identities in a row are heard once. Without a
    // number or name the code is 153, with either of them it is 0.
    const PartyID callers[] = {{},
                               {},
                               {LINECALLPARTYID_ADDRESS},
                               {LINECALLPARTYID_OUTOFAREA},
                               {LINECALLPARTYID_ADDRESS, "555", "Zoë"},
                               {LINECALLPARTYID_NAME, "", longName}};
    for (const PartyID& caller : callers) {
        call->info.caller = caller;
        call->ReportInfo(LINECALLINFOSTATE_CALLERID);
        Settle();
    }
    EXPECT_THAT(heard, ElementsAre("153 UNK ", "153  ", "153 OOA ", "0 555 Zoë", "0  " + longName));
}

TEST_F(Failures, FaxTonesAreReportedOnceInThreeSeconds) {
    Connect();
    std::vector<Duration> heard;
    const TimePoint start = Clock::now();
    phone.OnFaxToneDetected = [&](TObject*, int) { heard.push_back(Clock::now() - start); };
    // Tones come at 0, 1750, 3500 and 5250 ms. The one at 3500 is heard although another came 1750
    // ms before it, so the three seconds count from the last tone reported, not the last received.
    // The one at 5250 is again too early.
    for (int tone = 0; tone < 4; ++tone) {
        call->ReportMedia(LINEMEDIAMODE_G3FAX);
        Application.RunFor(1750ms);
    }
    EXPECT_THAT(heard, ElementsAre(0ms, 3500ms));
}

TEST_F(Failures, SpeakerAndGainReachTheDevice) {
    MessageBoxes boxes;
    phone.ModemSpeaker.Mode = TModemSpeakerMode::smOff;
    phone.ExtDevHandSet.MicGain = 11;
    phone.Open();
    phone.ExtDevHandSet.MicGain = 5;
    EXPECT_EQ(line->config, ModemConfig{.speakerMode = MDMSPKR_OFF});
    // A gain of 5 out of 10 is 65535 * 5 / 10 = 32767.5, sent as 32768. The 11 only brings up the
    // message box.
    EXPECT_THAT(line->requests, ElementsAre("hook", "gain 65535", "gain 32768"));
    EXPECT_THAT(boxes.texts,
                ElementsAre("MicGain property must be set to a value ranging from 0 to 10"));

    TMicSpeakerState state{};
    WideString name;
    EXPECT_EQ(phone.ExtDevAux.GetMicSpeakerState(state), errors::NoAuxiliaryDevice);
    EXPECT_EQ(phone.ExtPhoneSetDisplay(0, 0, "x"), errors::ExternalDeviceUnavailable);
    EXPECT_EQ(phone.GetLineName(0, name), errors::NoDeviceName);
}

TEST_F(Failures, BoardListensToTimeSlots) {
    // The slots are told apart by position: the first is the voice slot, the third the network
    // slot, and listening returns to the fourth and second when it stops.
    for (const DWORD slot : {10, 11, 12, 13})
        AppendLittleEndian<DWORD>(line->caps.devSpecific, slot);
    EXPECT_EQ(phone.DialogicVoiceSlot, -1);
    Open();
    EXPECT_EQ(phone.DialogicVoiceSlot, 10);
    EXPECT_EQ(phone.DialogicNetworkSlot, 12);
    ASSERT_EQ(phone.DialogicListenStart(5, 6), 0);
    ASSERT_EQ(phone.DialogicListenStop(), 0);
    // All four requests go out although no reply is given in between, so none of them waits for
    // the one before.
    EXPECT_THAT(line->requests,
                ElementsAre("65537 0 1 6 ", "65537 0 2 5 ", "65537 0 1 13 ", "65537 0 2 11 "));
    line->refusal = LINEERR_OPERATIONUNAVAIL;
    EXPECT_EQ(phone.DialogicListenStop(), errors::Failed);
}

}  // namespace
}  // namespace marvix::test
