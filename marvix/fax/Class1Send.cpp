// The calling station of T.30, on a class 1 or 1.0 modem.

#include <marvix/fax/Frames.h>
#include <marvix/fax/Sender.h>
#include <marvix/platform/loop/Waits.h>

namespace marvix::UnitQXFax {
namespace {

class Class1Sender final : public Sender {
public:
    Class1Sender(Session& session, TFaxClass faxClass) : Sender(session, faxClass, fst500) {}

    void Step(ByteView) override;

private:
    static constexpr Milliseconds FDialTimeOut = 40000ms;
    /// How often a page goes out again after RTN, as in class 2.
    static constexpr int MaxResends = 3;

    void Expire() override;

    void DialNumber();
    void ReadCapabilitiesFrame();
    void ListenAgain(int codeWhenTired);
    void BeginChoice();
    void SendChoice();
    void RequestTrainingCarrier();
    void SendTraining();
    void ReadTrainingAnswer();
    void AfterFailedTraining();
    void AfterUnexpectedAnswer();
    void StepDown();
    void RequestPageCarrier();
    void SendPage();
    void ReadPageAnswer();
    void RepeatPostPage();
    [[noreturn]] void GiveUpOnAnswer();
    void AfterPageAnswer();
    [[noreturn]] void End();

    TBaudRate FRateFloor = br4800;
    int FErrorRetries = 0;
    int FOtherFrameRetries = 3;
    int FPostPageRepeats = 0;
    int FResends = 0;       // of the current page
    bool FResend = false;   // the page was refused and goes out again
    bool FRetrain = false;  // the receiver asked for training before the next page
    int FFinalCode = 0;
    bool FFrameSeen = false;
    bool FEventRaised = false;
};

void Class1Sender::Step(ByteView) {
    const bool connected = Heard("CONNECT\r");
    const bool ok = Heard("OK");
    switch (FStage) {
        case fst500:
            if (Expect("OK", errors::NoFaxClass)) Send("AT+FRM=?\r", fst505);
            break;
        case fst505:
            if (Expect("OK", errors::NoFaxClass)) DialNumber();
            break;
        case fst510: return ReadCapabilitiesFrame();
        case fst530:
            if (!connected) break;
            Send(FrameForModem(Fcf::TSI, WriteIdentification(Settings().FaxID.Get())), fst540);
            break;
        case fst540:
            if (connected) SendChoice();
            break;
        case fst550:
            if (!ok) break;
            Sleep(CarrierGap);
            return RequestTrainingCarrier();
        case fst580:
            if (connected) SendTraining();
            break;
        case fst590:
            if (!ok) break;
            FErrorRetries = 2;
            Sleep(CarrierGap);
            return Send(ReceiveFrame, fst600, 6000ms);
        case fst600: return ReadTrainingAnswer();
        case fst605:
            if (connected) SendPage();
            break;
        case fst610:
            if (ok) Await(fst620TO, 220ms);
            break;
        case fst630:
            if (connected) Send(FrameForModem(FrameTypeOf(FPostPage)), fst640, 4000ms);
            break;
        case fst640:
            if (ok) Send(ReceiveFrame, fst650, 6000ms);
            break;
        case fst650:
            if (ok) ReadPageAnswer();
            break;
        case fst665:
            if (connected) Send(FrameForModem(Fcf::DCN), fst670);
            break;
        case fst670:
            if (ok) End();
            break;
        default: break;
    }
}

void Class1Sender::Expire() {
    switch (FStage) {
        case fst505: return DialNumber();
        case fst510:
            if (!FMorePages) Fail(errors::FaxTimeOut);
            return ListenAgain(errors::FaxTimeOut);
        case fst600:
            if (CountRepeat() >= 2) Fail(errors::Failed);
            return RequestTrainingCarrier();
        case fst620TO: FPostPageRepeats = 0; return Send(TransmitFrame, fst630);
        case fst630:
        case fst640:
        case fst650: return RepeatPostPage();
        case fst660TO: return AfterPageAnswer();
        case fst665: Fail(errors::FaxNotAcknowledged);
        case fst670: End();
        default: Fail(errors::FaxTimeOut);
    }
}

void Class1Sender::DialNumber() {
    const TBaudRate limit = RateFloorOf(Settings().MaxSpeedLimit);
    FRateFloor = std::max(FastestRate(Reply()), limit == br9600 ? brV17_9600 : limit);
    Dial(fst510, FDialTimeOut);
}

void Class1Sender::ReadCapabilitiesFrame() {
    CheckDialResult();
    if (Heard("ERROR")) return ListenAgain(errors::FaxTimeOut);
    if (!Heard("OK\r")) return;
    const FrameAnswer answer = ReadFrameAnswer(AsBytes(Reply()));
    NotifyConnected();
    if (!std::exchange(FEventRaised, true)) Report(fsNegotiating);
    if (answer.tooShort) Fail(errors::FaxProtocol);
    if (!answer.frame) return ListenAgain(errors::FaxProtocol);

    const Frame& frame = *answer.frame;
    if (frame.type == Fcf::DIS) {
        FFrameSeen = true;
        FTerms = ReadCapabilities(frame.information);
        FTerms.FFaxRate = std::max(FTerms.FFaxRate, FRateFloor);
    }
    if (frame.type == Fcf::CSI) ReportRemoteID(ReadIdentification(frame.information));
    if (frame.type == Fcf::DCN) Fail(errors::FaxAbortedByRemote);
    frame.final ? BeginChoice() : Send(ReceiveFrame, fst510);
}

void Class1Sender::ListenAgain(int codeWhenTired) {
    if (CountRepeat() > 2) Fail(codeWhenTired);
    Check(FPort.FlushBuffers(true, true));
    Send(ReceiveFrame, fst510);
}

void Class1Sender::BeginChoice() {
    if (!FFrameSeen) Fail(errors::FaxBadResponse);
    FEventRaised = false;
    Sleep(150ms);
    Send(TransmitFrame, Settings().FaxID.Get().empty() ? fst540 : fst530);
}

void Class1Sender::SendChoice() {
    if (FFinalCode == errors::FaxTrainingFailed) return Send(FrameForModem(Fcf::DCN), fst670);
    cfFireBPSRateMessage();
    FTerms.FFine = IsFine(FPageNumber);
    Send(FrameForModem(Fcf::DCS, WriteChoice(FTerms)), fst550);
}

void Class1Sender::RequestTrainingCarrier() {
    Send(DataCommand("AT+FTM=", ModulationOf(FTerms.FFaxRate).longTraining), fst580);
}

void Class1Sender::SendTraining() {
    Report(fsTraining);
    Feed(Bytes(FTerms.BytesIn(1500ms)), [this](Milliseconds) { Await(fst590, 6000ms); });
}

void Class1Sender::ReadTrainingAnswer() {
    if (Heard("ERROR")) {
        if (FErrorRetries-- == 0) Fail(errors::FaxProtocol);
        return Send(ReceiveFrame, fst600);
    }
    if (!Heard("OK")) return;
    const FrameAnswer answer = ReadFrameAnswer(AsBytes(Reply()));
    if (answer.tooShort) Fail(errors::FaxProtocol);
    if (!answer.frame) return AfterUnexpectedAnswer();
    switch (answer.frame->type) {
        case Fcf::CFR: PreparePage(FPageNumber); return RequestPageCarrier();
        case Fcf::FTT: return AfterFailedTraining();
        case Fcf::CRP: FOtherFrameRetries = 3; return RequestTrainingCarrier();
        case Fcf::DCN: Fail(errors::FaxAbortedByRemote);
        default: return AfterUnexpectedAnswer();
    }
}

void Class1Sender::AfterFailedTraining() {
    Report(fsTrainingFailed);
    Report(fsNegotiating);
    if (FTerms.FFaxRate == br2400) FFinalCode = errors::FaxTrainingFailed;
    StepDown();
    Send(TransmitFrame, fst540);
}

/// Usually the receiver has missed our DCS and repeats its DIS.
void Class1Sender::AfterUnexpectedAnswer() {
    StepDown();
    if (--FOtherFrameRetries == 0 || FTerms.FFaxRate == br2400) Fail(errors::FaxBadResponse);
    FStage = fst510;
    ReadCapabilitiesFrame();
}

void Class1Sender::StepDown() {
    static constexpr TBaudRate Next[] = {brV17_12000, brV17_9600, br7200, br7200,
                                         br7200,      br4800,     br2400, br2400};
    FTerms.FFaxRate = Next[static_cast<int>(FTerms.FFaxRate)];
}

void Class1Sender::RequestPageCarrier() {
    Send(DataCommand("AT+FTM=", ModulationOf(FTerms.FFaxRate).shortTraining), fst605);
}

void Class1Sender::SendPage() {
    const std::string preamble(FTerms.BytesIn(95ms), '\xFF');
    Check(FPort.SendString(preamble));
    FeedPage(fstSendPage, [this](Milliseconds backlog) {
        if (FPostPage == PostPage::MPS) PreparePage(FPageNumber + 1);
        Await(fst610, 6000ms + backlog);
    });
}

void Class1Sender::ReadPageAnswer() {
    const FrameAnswer answer = ReadFrameAnswer(AsBytes(Reply()));
    if (answer.tooShort) Fail(errors::FaxProtocol);
    if (!answer.frame) {
        if (++FPostPageRepeats >= 2) GiveUpOnAnswer();
        return Send(ReceiveFrame, fst650, 6000ms);
    }
    const Fcf type = answer.frame->type;
    if (type == Fcf::DCN) Fail(errors::FaxAbortedByRemote);
    if (type == Fcf::CRP) return RepeatPostPage();
    FResend = type == Fcf::RTN;
    FRetrain = FResend || type == Fcf::RTP;
    if (FResend && ++FResends > MaxResends) Fail(errors::FaxProtocol);
    // A page that is refused in any other way is not sent again, but the others still go out.
    if (!FRetrain && type != Fcf::MCF && type != Fcf::PIP) {
        FFinalCode = errors::FaxNotAcknowledged;
    }
    Await(fst660TO, FPostPage == PostPage::EOM ? 1000ms : 200ms);
    if (!FResend) Report(fsSendPageDone, FPageNumber);
}

void Class1Sender::RepeatPostPage() {
    if (++FPostPageRepeats >= 3) GiveUpOnAnswer();
    Send(TransmitFrame, fst630);
}

void Class1Sender::GiveUpOnAnswer() {
    if (FPostPage != PostPage::EOP) Fail(errors::Failed);
    Report(fsSendPageDone, FPageNumber);
    Fail(errors::FaxNotAcknowledged);
}

void Class1Sender::AfterPageAnswer() {
    if (!FResend) {
        if (FPostPage == PostPage::EOP) return Send(TransmitFrame, fst665);
        ++FPageNumber;
        FResends = 0;
    }
    FLastTimeOutStage = fstIdle;
    // After EOM the receiver begins a new phase B; otherwise a new DCS and training follow.
    if (FPostPage == PostPage::EOM) return Send(ReceiveFrame, fst510, 12000ms);
    FRetrain ? Send(TransmitFrame, fst540) : RequestPageCarrier();
}

void Class1Sender::End() {
    Check(FFinalCode);
    Succeed();
}

}  // namespace

std::shared_ptr<Engine> MakeClass1Sender(Session& session, TFaxClass faxClass) {
    return std::make_shared<Class1Sender>(session, faxClass);
}

}  // namespace marvix::UnitQXFax
