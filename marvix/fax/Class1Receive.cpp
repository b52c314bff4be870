// The answering station of T.30, on a class 1 or 1.0 modem.

#include <marvix/fax/Frames.h>
#include <marvix/fax/Receiver.h>
#include <marvix/platform/loop/Waits.h>

namespace marvix::UnitQXFax {
namespace {

std::optional<PostPage> PostPageIn(const std::optional<Frame>& frame) {
    return frame ? PostPageOf(frame->type) : std::nullopt;
}

class Class1Receiver final : public Receiver {
public:
    Class1Receiver(Session& session, TFaxClass faxClass) : Receiver(session, faxClass, fst100) {}

    void Step(ByteView block) override;
    void TimeOut() override;

private:
    static constexpr Milliseconds FAnswerTimeOut = 14000ms;

    void AnswerCall();
    void SendIdentification();
    void RepeatCapabilities();
    void ReadCommand();
    void TakeChoice(ByteView information);
    void AwaitCommand();
    void AwaitTraining();
    void CheckTraining();
    void AnswerTraining();
    void RepeatTrainingAnswer();
    void ListenForPage();
    void RepeatListening();
    void AfterPageCarrier();
    void TakePage(ByteView block);
    void AfterPage();
    void ReadPostPage();
    bool IsRepeated(std::optional<PostPage> command) const;
    void AnswerAgain();
    void AfterConfirmation();

    TBaudRate FRateFloor = br4800;
    int FCsiRepeats = 0;
    int FErrorRetries = 0;
    bool FFrameSeen = false;
    bool FTrainingFailed = false;
    bool FEopReceived = false;
    bool FPostPageRead = false;  // a post-page command has been answered in this fax
    bool FRepeated = false;      // the answer on its way is to a repeated post-page command
    int FAnswersRepeated = 0;    // to the last post-page command
};

void Class1Receiver::Step(ByteView block) {
    switch (FStage) {
        case fst100:
            if (Expect("OK", errors::NoFaxClass)) Send("AT+FRM=?\r", fst110);
            break;
        case fst110:
            if (Answered()) AnswerCall();
            break;
        case fst120:
            if (Heard("CONNECT\r")) SendIdentification();
            break;
        case fst130:
            // Not every modem says CONNECT between two frames.
            if (!HasAnswerLine(Reply())) break;
            Send(FrameForModem(Fcf::DIS, WriteCapabilities(FRateFloor)), fst140, 5500ms);
            break;
        case fst140:
            if (Heard("OK")) AwaitCommand();
            break;
        case fst150: return ReadCommand();
        case fst170: return CheckTraining();
        case fst180:
            if (Heard("ERROR")) return RepeatTrainingAnswer();
            if (Heard("CONNECT\r")) AnswerTraining();
            break;
        case fst190:
            if (Heard("ERROR")) return RepeatTrainingAnswer();
            if (Heard("OK")) ListenForPage();
            break;
        case fst200: return AfterPageCarrier();
        case fstRecFile: return TakePage(block);
        case fstEndModulation: return AfterPage();
        case fst210:
            if (Heard("OK")) ReadPostPage();
            break;
        case fst220:
            if (Heard("CONNECT\r")) Send(FrameForModem(FPageKept ? Fcf::MCF : Fcf::RTN), fst230);
            break;
        case fst230:
            if (Heard("OK")) AfterConfirmation();
            break;
        case fst240:
            if (!Heard("OK")) break;
            if (PostPageIn(ReadFrameAnswer(AsBytes(Reply())).frame) == PostPage::EOP) {
                return AnswerAgain();
            }
            SaveAndSucceed();
        default: break;
    }
}

void Class1Receiver::TimeOut() {
    switch (FStage) {
        case fst110: return AnswerCall();
        case fst120:
        case fst130:
        case fst140:
        case fst150: return RepeatCapabilities();
        case fst200: return RepeatListening();
        case fst210:
            if (CountRepeat() >= 2) Fail(errors::FaxTimeOut);
            return Send(ReceiveFrame, fst210);
        default:
            if (FEopReceived) SaveAndSucceed();
            Fail(errors::FaxTimeOut);
    }
}

void Class1Receiver::AnswerCall() {
    FRateFloor = std::max(FastestRate(Reply()), RateFloorOf(Settings().MaxSpeedLimit));
    Report(fsConnecting);
    Check(FPort.FlushBuffers(true, true));
    Answer(fst120, FAnswerTimeOut);
}

void Class1Receiver::SendIdentification() {
    NotifyConnected();
    Send(FrameForModem(Fcf::CSI, WriteIdentification(Settings().FaxID.Get())), fst130);
}

void Class1Receiver::RepeatCapabilities() {
    if (++FCsiRepeats > 3) Fail(errors::FaxTimeOut);
    Send(TransmitFrame, fst120, CurrentTimeOut());
}

void Class1Receiver::ReadCommand() {
    if (Heard("ERROR\r")) return RepeatCapabilities();
    if (!Heard("OK\r")) return;
    const FrameAnswer answer = ReadFrameAnswer(AsBytes(Reply()));
    Report(fsNegotiating);
    if (!answer.frame) Fail(answer.tooShort ? errors::FaxProtocol : errors::FaxBadResponse);

    const Frame& frame = *answer.frame;
    if (frame.type == Fcf::DCS) TakeChoice(frame.information);
    if (frame.type == Fcf::TSI) ReportRemoteID(ReadIdentification(frame.information));
    if (frame.type == Fcf::DCN) Fail(errors::FaxAbortedByRemote);
    if (IsRepeated(PostPageIn(answer.frame))) return AnswerAgain();
    frame.final ? AwaitTraining() : Send(ReceiveFrame, fst150);
}

void Class1Receiver::TakeChoice(ByteView information) {
    const std::optional<Terms> chosen = ReadChoice(information);
    if (!chosen) Fail(errors::FaxBadResponse);
    FTerms = *chosen;
    FFrameSeen = true;
    cfFireBPSRateMessage();
    if (ChoosesWidePage(information)) Fail(errors::FaxBadWidth);
}

void Class1Receiver::AwaitCommand() {
    Sleep(200ms);
    Send(ReceiveFrame, fst150, 5000ms);
}

void Class1Receiver::AwaitTraining() {
    if (!FFrameSeen) Fail(errors::FaxBadResponse);
    const TimePoint gapEnds = DeadlineAfter(CarrierGap);
    Report(fsTraining);
    Sleep(gapEnds - Clock::now());
    Send(DataCommand("AT+FRM=", ModulationOf(FTerms.FFaxRate).longTraining), fst170, 15000ms);
}

void Class1Receiver::CheckTraining() {
    if (Heard("ERROR")) return RepeatCapabilities();
    if (!Heard("NO CARRIER")) return;
    const Training training = JudgeTraining(AsBytes(Reply()));
    if (training == Training::Unheard) return RepeatCapabilities();
    FTrainingFailed = training == Training::Failed;
    FErrorRetries = 2;
    Send(TransmitFrame, fst180);
}

void Class1Receiver::AnswerTraining() {
    if (!FTrainingFailed) return Send(FrameForModem(Fcf::CFR) + "\r", fst190);
    Report(fsTrainingFailed);
    FFrameSeen = false;
    Send(FrameForModem(Fcf::FTT) + "\r", fst140);
}

void Class1Receiver::RepeatTrainingAnswer() {
    if (FErrorRetries-- == 0) Fail(errors::FaxProtocol);
    Send(TransmitFrame, fst180);
}

void Class1Receiver::ListenForPage() {
    FRetryCount = 0;
    Sleep(CarrierGap);
    Send(DataCommand("AT+FRM=", ModulationOf(FTerms.FFaxRate).shortTraining), fst200, 9000ms);
}

void Class1Receiver::RepeatListening() {
    if (FRetryCount++ == 1) Fail(errors::FaxProtocol);
    Send(DataCommand("AT+FRM=", ModulationOf(FTerms.FFaxRate).shortTraining), fst200, 9000ms);
}

void Class1Receiver::AfterPageCarrier() {
    // Frames where the page should be may be a sender that missed our MCF and says MPS again, or a
    // page spoilt by noise, to be followed by its own post-page command. Only the second can lose
    // a page, so both are taken for a failed carrier.
    if (Heard("+FCERROR")) return RepeatListening();
    constexpr std::string_view Connect = "CONNECT\r";
    const std::size_t line = Reply().find(Connect);
    const std::size_t lineEnd = line + Connect.size() + 1;
    if (line == std::string_view::npos || lineEnd > Reply().size()) return;
    const std::string data(Reply().substr(lineEnd));
    BeginPage(fstRecFile);
    TakePage(AsBytes(data));
}

void Class1Receiver::TakePage(ByteView block) {
    if (!TakePageData(block)) return;
    Await(fstEndModulation, Promptly);
    AfterPage();
}

void Class1Receiver::AfterPage() {
    if (!Heard("NO CARRIER")) return;
    Check(FPort.FlushBuffers(true, true));
    Sleep(CarrierGap);
    Send(ReceiveFrame, fst210);
}

void Class1Receiver::ReadPostPage() {
    const std::optional<PostPage> message = PostPageIn(ReadFrameAnswer(AsBytes(Reply())).frame);
    if (!message) Fail(errors::FaxProtocol);
    FPostPage = *message;
    FPostPageRead = true;
    FAnswersRepeated = 0;
    FEopReceived = FPageKept && FPostPage == PostPage::EOP;
    if (FPageKept) ReportPageDone();
    FRetryCount = 0;
    Sleep(150ms);
    Send(TransmitFrame, fst220);
}

// While we await a new DCS, a post-page command can only be one said again, by a sender that missed
// our answer, unless a page went by unheard. RTN is the safe answer to any of them; MCF is given
// only where no page can have come between: after EOM, whose next page needs a new DCS first.
bool Class1Receiver::IsRepeated(std::optional<PostPage> command) const {
    if (!FPostPageRead || !command) return false;
    return !FPageKept || (*command == FPostPage && FPostPage == PostPage::EOM);
}

// A sender that missed our answer to its post-page command says it again. It gets the same
// answer, and the page is neither stored nor counted again.
void Class1Receiver::AnswerAgain() {
    // A sender gives up after three repeats; one that goes on is not heard any more.
    if (++FAnswersRepeated > 3) Fail(errors::FaxProtocol);
    FRepeated = true;
    Sleep(150ms);
    Send(TransmitFrame, fst220);
}

void Class1Receiver::AfterConfirmation() {
    if (FPageKept && FPostPage == PostPage::EOP) {
        Sleep(150ms);
        return Send(ReceiveFrame, fst240);
    }
    const bool repeated = std::exchange(FRepeated, false);
    if (FPageKept && !repeated) ++FPageNumber;
    // A page that was refused comes again after new training; after EOM, in a new phase B.
    // Either way the sender starts again, with the full count of repeats.
    FCsiRepeats = 0;
    if (FPostPage == PostPage::EOM) return Send(TransmitFrame, fst120);
    if (FPageKept) return ListenForPage();
    FFrameSeen = false;
    AwaitCommand();
}

}  // namespace

std::shared_ptr<Engine> MakeClass1Receiver(Session& session, TFaxClass faxClass) {
    return std::make_shared<Class1Receiver>(session, faxClass);
}

}  // namespace marvix::UnitQXFax
