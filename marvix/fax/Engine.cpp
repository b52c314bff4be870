/*
 * Holds the moves that the engines share: passing data to a step, sending a command, awaiting its
 * answer and calling the application. Send empties the receive buffer before a command goes out,
 * so Reply and Heard judge what came after it. A step ends the fax by throwing Ending, and the
 * calls that report to the application throw it too once a handler has set FFinishing, so no step
 * goes on with a fax that is over.
 */
#include <marvix/fax/Engine.h>
#include <marvix/fax/Frames.h>

namespace marvix::UnitQXFax {

void Engine::Hear(ByteView block) {
    if (Clock::now() > FPatienceEnds) Fail(errors::FaxTimeOut);
    FPort.TimerRestart();
    Step(block);
}

void Engine::Succeed() {
    FSession.FSucceeded = true;
    throw Ending{};
}

void Engine::Check(int code) {
    if (code != 0) Fail(code);
}

std::string_view Engine::Reply() const {
    return AsText(FPort.BufferIn.Content());
}

// Class 2 quotes the other station's texts and class 1 mixes frames into the reply; both are cut
// out first, or a remote ID containing OK would pass for a result.
bool Engine::Heard(std::string_view word) const {
    if (IsClass2(FClass)) return Contains(WithoutQuotedText(Reply()), word);
    return Contains(ReadFrameAnswer(AsBytes(Reply())).results, word);
}

bool Engine::Expect(std::string_view word, int code) const {
    if (Heard(word)) return true;
    if (Heard("ERROR")) Fail(code);
    return false;
}

void Engine::Await(TFaxStage stage, Milliseconds timeOut) {
    FStage = stage;
    // With Promptly, a silent modem times out after 3 s, and one that keeps talking fails at the
    // first block after 33 s.
    FPatienceEnds = DeadlineAfter(timeOut + Patience);
    FPort.TimerInterval = static_cast<int>(timeOut.count());
}

void Engine::Send(std::string_view bytes, TFaxStage stage, Milliseconds timeOut) {
    FPort.BufferIn.Flush();
    Check(FPort.SendString(bytes));
    Await(stage, timeOut);
}

int Engine::CountRepeat() {
    // The first time-out in a stage gives 0, the next in the same stage 1; a time-out in another
    // stage starts again at 0.
    return FRetryCount = std::exchange(FLastTimeOutStage, FStage) == FStage ? FRetryCount + 1 : 0;
}

void Engine::LeaveIfFinishing() const {
    if (FSession.FFinishing) throw Ending{};
}

void Engine::Report(TFaxState state, int param1, const AnsiString& text) {
    Raise(Settings().OnFaxState, &FSession.FOwner, state, param1, text);
    LeaveIfFinishing();
}

void Engine::ReportProgress(TFaxOperation operation, int bytes, int percent) {
    Raise(Settings().OnPageProgress, &FSession.FOwner, operation, FPageNumber, bytes, percent);
    LeaveIfFinishing();
}

void Engine::ReportRemoteID(const AnsiString& id) {
    if (std::exchange(FRemoteID, id) != id) Report(fsRemoteFaxID, 0, id);
}

void Engine::cfFireBPSRateMessage() {
    if (std::exchange(FReportedRate, FTerms.FFaxRate) == FTerms.FFaxRate) return;
    Report(fsBPSRate, 0, std::to_string(FTerms.BitsPerSecond()));
}

void Engine::NotifyConnected() {
    constexpr WPARAM FaxConnected = 3;
    QXPhone* const phone = FSession.Phone();
    if (!InFaxMode(phone) || std::exchange(FConnectNotified, true)) return;
    phone->cfSetCallHandle(FSession.FFaxCall);
    SendMessage(phone->WindowHandle, WM_QXPHONE_LINEEVENT, FaxConnected, 0);
    LeaveIfFinishing();
}

}  // namespace marvix::UnitQXFax
