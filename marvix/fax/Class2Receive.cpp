// Receiving on a class 2 or 2.0 modem, which speaks T.30 itself and reports what happens.

#include <marvix/fax/Class2Commands.h>
#include <marvix/fax/Receiver.h>

namespace marvix::UnitQXFax {
namespace {

constexpr std::string_view ReceiveData = "AT+FDR\r";

class Class2Receiver final : public Receiver {
public:
    Class2Receiver(Session& session, TFaxClass faxClass) : Receiver(session, faxClass, fst1000) {}

    void Step(ByteView block) override;
    void TimeOut() override;

private:
    [[nodiscard]] bool IsClass20() const { return FClass == TFaxClass::fcClass20; }

    void SendParameters();
    void ReadNegotiation();
    void AwaitPage();
    void TakePage(ByteView block);
    void ReadPostPage();
    void AfterPostPage(char message);

    const Class2Words& FWords = WordsOf(FClass);
    bool FMorePages = false;      // the modem has been asked for a page on new terms
    std::optional<char> FJudged;  // the post-page message of a page whose verdict is on its way
};

void Class2Receiver::Step(ByteView block) {
    switch (FStage) {
        case fst1000:
            if (Heard("ERROR")) Fail(errors::NoFaxClass);
            if (HasAnswerLine(Reply()))
                Send(FWords.LocalIDCommand(Settings().FaxID.Get()), fst1005);
            break;
        case fst1005:
            if (Answered()) Send(FWords.askForRanges, fst1010);
            break;
        case fst1010:
            if (Answered()) SendParameters();
            break;
        case fst1020:
            if (HasAnswerLine(Reply())) Send(EnableReports, fst1030);
            break;
        case fst1030:
            // Both ask for the first bit in the highest place: class 2 modems have it backwards.
            if (Expect("OK", errors::Failed)) Send(FWords.BitOrderCommand(IsClass20()), fst1040);
            break;
        case fst1040:
            if (Expect("OK", errors::Failed)) Send("AT+FCR=1\r", fst1050);
            break;
        case fst1050:
            if (!Answered()) break;
            Report(fsConnecting);
            return Answer(fst2R_PhaseB, 12000ms);
        case fst2R_PhaseB:
            if ((FMorePages && Heard("CONNECT\r")) || Expect("OK\r", errors::Failed))
                ReadNegotiation();
            break;
        case fst2R_PhaseC: return AwaitPage();
        case fst1060: return TakePage(block);
        case fst2R_PhaseD: return ReadPostPage();
        case fst2R_PhaseE:
            if (Heard("OK")) SaveAndSucceed();
            break;
        default: break;
    }
}

void Class2Receiver::TimeOut() {
    if (FStage == fst2R_PhaseE) SaveAndSucceed();
    Fail(Heard(FWords.hangUpReport) ? errors::FaxAbortedByRemote : errors::FaxTimeOut);
}

void Class2Receiver::SendParameters() {
    const Terms offer{.FFaxRate = RateFloorOf(Settings().MaxSpeedLimit),
                      .FFine = true,
                      .FTwoDimensional = !Heard("ERROR") && OffersTwoDimensional(Reply())};
    Send(ParameterCommand(FWords.receivingParameters, offer), IsClass20() ? fst1020 : fst1030);
}

void Class2Receiver::ReadNegotiation() {
    NotifyConnected();
    if (const auto id = ReportedID(Reply(), FWords.senderReport)) ReportRemoteID(*id);
    const std::optional<std::string> terms = LastReport(Reply(), FWords.termsReport);
    if (terms ? !ReadTerms(*terms, FTerms) : !FMorePages) Fail(errors::FaxBadResponse);
    cfFireBPSRateMessage();

    if (!FMorePages) return Send(ReceiveData, fst2R_PhaseC, 24000ms);
    FStage = fst2R_PhaseC;
    AwaitPage();
}

void Class2Receiver::AwaitPage() {
    if (!Heard("CONNECT\r")) {
        if (Heard(FWords.hangUpReport)) Fail(errors::FaxAbortedByRemote);
        return;
    }
    if (const auto terms = FirstReport(Reply(), FWords.termsReport)) ReadTerms(*terms, FTerms);
    cfFireBPSRateMessage();
    constexpr std::string_view DC2 = "\x12";  // lets the modem start the data
    Check(FPort.SendString(DC2));
    BeginPage(fst1060);
}

void Class2Receiver::TakePage(ByteView block) {
    if (!TakePageData(block)) return;
    if (FPageKept) ReportPageDone();
    Await(fst2R_PhaseD, 6000ms);
    ReadPostPage();
}

void Class2Receiver::ReadPostPage() {
    if (FJudged) {
        // A modem that will not hear of a kept page's verdict at worst has it sent again.
        if (FPageKept && Heard("ERROR")) return AfterPostPage(*std::exchange(FJudged, {}));
        if (Expect("OK", errors::Failed)) AfterPostPage(*std::exchange(FJudged, {}));
        return;
    }
    if (!Heard("OK")) return;
    const std::optional<std::string> report = FirstReport(Reply(), "+FET:");
    if (!report) Fail(errors::FaxProtocol);
    FJudged = ReportValue(*report);

    // The modem answers as we say, not by its own judgement of the page: a page that we keep
    // gets MCF, so that it is not sent again and kept twice; a refused one gets RTN, so that
    // the sender trains again and sends it again.
    constexpr std::string_view Kept = "1\r", Refused = "2\r";
    Send(std::string(FWords.pageQuality).append(FPageKept ? Kept : Refused), fst2R_PhaseD);
}

void Class2Receiver::AfterPostPage(char message) {
    const bool last = message != '0' && message != '1';
    if (FPageKept && last) return Send(ReceiveData, fst2R_PhaseE, 6000ms);

    if (FPageKept) ++FPageNumber;
    if (message != '1') return Send(ReceiveData, fst2R_PhaseC, 18000ms);
    Report(fsNegotiating);
    FMorePages = true;
    Send(ReceiveData, fst2R_PhaseB, 24000ms);
}

}  // namespace

std::shared_ptr<Engine> MakeClass2Receiver(Session& session, TFaxClass faxClass) {
    return std::make_shared<Class2Receiver>(session, faxClass);
}

}  // namespace marvix::UnitQXFax
