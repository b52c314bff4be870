// Sending on a class 2 or 2.0 modem, which speaks T.30 itself and reports what happens.

#include <marvix/fax/Class2Commands.h>
#include <marvix/fax/Sender.h>
#include <marvix/fax/Shielding.h>

namespace marvix::UnitQXFax {
namespace {

struct PostPageWords {
    std::string_view class2Command;
    std::string_view class20Mark;
};

PostPageWords WordsFor(PostPage message) {
    if (message == PostPage::EOM) return {"AT+FET=1\r", "\x10;"};
    if (message == PostPage::MPS) return {"AT+FET=0\r", "\x10,"};
    return {"AT+FET=2\r", "\x10."};
}

class Class2Sender final : public Sender {
public:
    Class2Sender(Session& session, TFaxClass faxClass) : Sender(session, faxClass, fst1500) {}

    void Step(ByteView) override;

private:
    static constexpr int MostResends = 3;

    void Expire() override;

    [[nodiscard]] bool IsClass20() const { return FClass == TFaxClass::fcClass20; }
    /// Whether OK has come, and no report of a failed call before it.
    [[nodiscard]] bool Confirmed(std::string_view ok) const;

    void SendParameters(TFaxStage stage, Milliseconds timeOut);
    void AwaitReceiver();
    void RequestPage();
    void AwaitCarrier();
    void SendPage();
    void EndPage(Milliseconds backlog);
    void SendPostPage();
    void ReadPageStatus();
    void Renegotiate();
    void NextPage();

    const Class2Words& FWords = WordsOf(FClass);
    int FResends = 0;
    bool FEndSent = false;
};

void Class2Sender::Step(ByteView) {
    switch (FStage) {
        case fst1500:
            if (Heard("ERROR")) Fail(errors::NoFaxClass);
            if (HasAnswerLine(Reply()))
                Send(FWords.LocalIDCommand(Settings().FaxID.Get()), fst1505);
            break;
        case fst1505:
            if (Answered()) Send(FWords.askForRanges, fst1510);
            break;
        case fst1510:
            if (Answered()) SendParameters(IsClass20() ? fst1520 : fst1530, Promptly);
            break;
        case fst1520:
            if (Heard("OK")) Send(EnableReports, fst1530);
            break;
        case fst1530:
            if (Expect("OK", errors::Failed)) Send(FWords.BitOrderCommand(1), fst1540);
            break;
        case fst1540:
            if (Answered()) Dial(fst2T_IssueFTD, 30000ms);
            break;
        case fst2T_IssueFTD: return AwaitReceiver();
        case fst2T_PhaseC: return AwaitCarrier();
        case fst2T_WaitXON:
            if (Heard("\x11")) SendPage();
            break;
        case fst1550:
            if (Confirmed("OK")) Await(fst1550TO, 1000ms);
            break;
        case fst1560: return ReadPageStatus();
        case fst2T_PhaseE:
            if (Heard("OK")) Succeed();
            break;
        default: break;
    }
}

void Class2Sender::Expire() {
    if (FStage == fst2T_WaitXON) return SendPage();
    if (FStage == fst1550TO) return SendPostPage();
    if (FStage == fst2T_PhaseE) Succeed();
    const auto cause = LastReport(Reply(), FWords.hangUpReport);
    if (cause && (!FEndSent || IsFailureCause(*cause))) Fail(errors::FaxAbortedByRemote);
    Fail(FEndSent ? errors::FaxNotAcknowledged : errors::FaxTimeOut);
}

bool Class2Sender::Confirmed(std::string_view ok) const {
    const auto cause = LastReport(Reply(), FWords.hangUpReport);
    if (cause && IsFailureCause(*cause) && Answered()) Fail(errors::FaxAbortedByRemote);
    return Expect(ok, errors::Failed);
}

void Class2Sender::SendParameters(TFaxStage stage, Milliseconds timeOut) {
    const Terms wish{.FFaxRate = RateFloorOf(Settings().MaxSpeedLimit),
                     .FFine = IsFine(FPageNumber)};
    Send(ParameterCommand(FWords.sendingParameters, wish), stage, timeOut);
}

void Class2Sender::AwaitReceiver() {
    CheckDialResult();
    // In class 2.0, the OK that leads to a further page confirms the one before.
    if (FMorePages ? Confirmed("OK\r") : Expect("OK\r", errors::Failed)) RequestPage();
}

void Class2Sender::RequestPage() {
    NotifyConnected();
    if (const auto id = ReportedID(Reply(), FWords.receiverReport)) ReportRemoteID(*id);
    Send("AT+FDT\r", fst2T_PhaseC, 15000ms);
}

void Class2Sender::AwaitCarrier() {
    if (!Heard("CONNECT\r")) {
        if (Heard(FWords.hangUpReport)) Fail(errors::FaxAbortedByRemote);
        return;
    }
    const auto terms = LastReport(Reply(), FWords.termsReport);
    if (terms && ReadTerms(*terms, FTerms)) cfFireBPSRateMessage();
    PreparePage(FPageNumber);
    if (IsClass20() || Heard("\x11")) return SendPage();
    Await(fst2T_WaitXON, 1500ms);
}

void Class2Sender::SendPage() {
    FeedPage(fst2T_SendPage, [this](Milliseconds backlog) { EndPage(backlog); });
}

void Class2Sender::EndPage(Milliseconds backlog) {
    Report(fsSendPageDone, FPageNumber);
    if (!IsClass20()) return Send(EndOfData, fst1550, 6000ms + backlog);
    const bool nextAtOnce = FPostPage == PostPage::MPS;
    Send(WordsFor(FPostPage).class20Mark, nextAtOnce ? fst2T_IssueFTD : fst1550, 12000ms + backlog);
    FEndSent = FPostPage == PostPage::EOP;
    if (nextAtOnce) NextPage();
}

void Class2Sender::SendPostPage() {
    FEndSent = FPostPage == PostPage::EOP;
    if (!IsClass20()) return Send(WordsFor(FPostPage).class2Command, fst1560, 6000ms);
    if (FEndSent) return Send({}, fst2T_PhaseE, 6000ms);
    NextPage();
    Renegotiate();
}

void Class2Sender::ReadPageStatus() {
    const auto report = FirstReport(Reply(), "+FPTS:");
    if (report ? !Expect("OK", errors::Failed) : !Confirmed("OK")) return;
    const char status = report ? ReportValue(*report) : '1';
    if (status == '4' || status == '5') Fail(errors::FaxAbortedByRemote);
    if (status < '1' || status > '3') Fail(errors::FaxBadResponse);

    if (status == '2') {
        if (++FResends > MostResends) Fail(errors::FaxProtocol);
        FEndSent = false;
        return Renegotiate();
    }
    if (FPostPage == PostPage::EOP) Succeed();
    NextPage();
    FPostPage == PostPage::EOM || status == '3' ? Renegotiate() : RequestPage();
}

void Class2Sender::Renegotiate() {
    Report(fsNegotiating);
    SendParameters(fst2T_IssueFTD, 6000ms);
}

void Class2Sender::NextPage() {
    ++FPageNumber;
    FResends = 0;
}

}  // namespace

std::shared_ptr<Engine> MakeClass2Sender(Session& session, TFaxClass faxClass) {
    return std::make_shared<Class2Sender>(session, faxClass);
}

}  // namespace marvix::UnitQXFax
