/*
 * Puts calls on hold, passes them on to other lines and joins them in conferences. A request first
 * checks the states and is refused at once if they do not fit; then it replies, and after that
 * moves the states. A transfer rewires FPeer so that the two far ends face each other, and ends
 * the calls in between. A conference is a further Call on the same line, without a peer; its
 * members point to it through FConference and keep their own peers. Whatever is CONFERENCED must
 * have FConference set, since Hold, Unhold and Talks use it untested.
 */
#include "Call.h"
#include "Switchboard.h"

namespace marvix::exchange {

bool Call::IsHeld() const {
    // Call states are single bits, so one mask tests for all three.
    return FState &
           (LINECALLSTATE_ONHOLD | LINECALLSTATE_ONHOLDPENDTRANSFER | LINECALLSTATE_ONHOLDPENDCONF);
}

// No modem's carrier would survive being held or passed on.
bool Call::IsEstablishedVoice() const {
    return (FState == LINECALLSTATE_CONNECTED || IsHeld()) && !FData && !FFaxModem;
}

bool Call::CanStandBack() const {
    // A call that is dialling, ringing or carrying data cannot be left for another.
    return IsEstablishedVoice() ||
           (FState & (LINECALLSTATE_CONFERENCED | LINECALLSTATE_BUSY | LINECALLSTATE_DISCONNECTED));
}

void Call::StandBack() {
    // Calls held for a transfer or conference keep that state, and members are silenced through
    // their conference.
    if (FState == LINECALLSTATE_CONNECTED) Enter(LINECALLSTATE_ONHOLD);
}

// A program may know a conference only through one of its members, which then stands for it.
TapiResult Call::Hold(Reply reply) {
    if (FState == LINECALLSTATE_CONFERENCED) return FConference->Hold(reply);
    if (!IsEstablishedVoice() || IsHeld()) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    StandBack();
    return 0;
}

TapiResult Call::Unhold(Reply reply) {
    if (FState == LINECALLSTATE_CONFERENCED) {
        const TapiResult refusal = FConference->Unhold(reply);
        // The member's state is the same as before; entering it again reports it to a program that
        // knows the conference through this call.
        if (!refusal) Enter(LINECALLSTATE_CONFERENCED);
        return refusal;
    }
    // IsHeld is tested first because an idle call has no FLine.
    if (!IsHeld() || !FLine->CanTurnToAnotherCall()) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    FLine->HoldAll();
    Enter(LINECALLSTATE_CONNECTED);
    return 0;
}

void Call::Redirected(const PartyID& by, const PartyID& to) {
    FInfo.redirecting = by;
    FInfo.redirection = to;
    ReportInfo(LINECALLINFOSTATE_REDIRECTINGID | LINECALLINFOSTATE_REDIRECTIONID);
}

TapiResult Call::BlindTransfer(const AnsiString& number, Reply reply) {
    if (!IsEstablishedVoice() || !FPeer) return LINEERR_INVALCALLSTATE;
    Line* target = FLine->Board().Find(KeysOf(number));
    if (!target || !target->IsFree()) {
        // A bad number is reported through the reply, so the request itself counts as accepted and
        // returns 0.
        reply.Fail(target ? LINEERR_CALLUNAVAIL : LINEERR_INVALADDRESS);
        return 0;
    }
    reply.Succeed();
    // If 101 talks to 102 and transfers to 103, the party is 102's call. It stays CONNECTED, rings
    // 103 as its new peer and hears ringback. 103 sees 102 as the caller, or a blocked identity if
    // that is what 101 was shown.
    Call& party = *std::exchange(FPeer, nullptr);
    party.Redirected(FLine->Identity(), target->Identity());
    party.Ring(*target, {.reason = LINECALLREASON_TRANSFER,
                         .caller = FInfo.connected,
                         .called = target->Identity(),
                         .redirection = target->Identity(),
                         .redirecting = FLine->Identity()});
    End();
    return 0;
}

Call& Call::OpenConsultation() {
    // This call is left out because the caller gives it a hold state of its own.
    FLine->HoldAll(this);
    return FLine->AddCall();
}

TapiResult Call::SetupTransfer(Reply reply) {
    if (!IsEstablishedVoice() || !FLine->CanTurnToAnotherCall()) return LINEERR_INVALCALLSTATE;
    Call& consultation = OpenConsultation();
    // The program gets the new call before any state is reported for it.
    reply.Succeed(consultation.shared_from_this());
    Enter(LINECALLSTATE_ONHOLDPENDTRANSFER);
    consultation.Enter(LINECALLSTATE_DIALTONE);
    return 0;
}

TapiResult Call::CompleteTransfer(LineCall& other, Reply reply) {
    // The consultation need not have been answered yet.
    auto& onward = static_cast<Call&>(other);
    const bool ready = onward.IsEstablishedVoice() || onward.FState == LINECALLSTATE_RINGBACK;
    if (!IsEstablishedVoice() || !ready || !FPeer || !onward.FPeer || &onward == this) {
        return LINEERR_INVALCALLSTATE;
    }
    reply.Succeed();
    // With 101 holding 102 and consulting 103, the party is 102's call and the target 103's.
    // Afterwards they are peers, and both calls of 101 end.
    Call& party = *std::exchange(FPeer, nullptr);
    Call& target = *std::exchange(onward.FPeer, nullptr);
    party.FPeer = &target;
    target.FPeer = &party;
    // An unanswered target goes on ringing by its own alarm and now shows the party as its caller.
    // The connected identities follow when it answers, through Connect.
    if (target.FState == LINECALLSTATE_OFFERING) {
        target.FInfo.caller = FInfo.connected;
    } else {
        party.FInfo.connected = onward.FInfo.connected;
        target.FInfo.connected = FInfo.connected;
    }
    for (Call* end : {&party, &target}) {
        end->Redirected(FLine->Identity(), target.FLine->Identity());
        const bool ringing = end->FState == LINECALLSTATE_OFFERING;
        end->ReportInfo(ringing ? LINECALLINFOSTATE_CALLERID : LINECALLINFOSTATE_CONNECTEDID);
    }
    End();
    onward.End();
    return 0;
}

// Makes this call a member; the caller has to link the second one.
Call& Call::OpenConference() {
    Call& conference = FLine->AddCall();
    conference.FInfo.origin = LINECALLORIGIN_CONFERENCE;
    FConference = &conference;
    return conference;
}

TapiResult Call::SetupConference(Reply reply) {
    if (!IsEstablishedVoice() || !FPeer || FConference || !FLine->CanTurnToAnotherCall()) {
        return LINEERR_INVALCALLSTATE;
    }
    Call& consultation = OpenConsultation();
    Call& conference = OpenConference();
    // From here on the consultation is among Members, though it becomes CONFERENCED in
    // AddToConference. Code that walks the members therefore checks their state.
    consultation.FConference = &conference;
    reply.Succeed(consultation.shared_from_this(), conference.shared_from_this());
    Enter(LINECALLSTATE_CONFERENCED);
    conference.Enter(LINECALLSTATE_ONHOLDPENDCONF);
    consultation.Enter(LINECALLSTATE_DIALTONE);
    return 0;
}

TapiResult Call::AddToConference(LineCall& consultation, Reply reply) {
    auto& joining = static_cast<Call&>(consultation);
    if (joining.FConference != this || !joining.IsEstablishedVoice()) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    // The consultation gives up CONNECTED before the conference takes it, so the line does not
    // have two connected calls.
    joining.Enter(LINECALLSTATE_CONFERENCED);
    Enter(LINECALLSTATE_CONNECTED);
    return 0;
}

TapiResult Call::JoinInConference(LineCall& other, Reply reply) {
    auto& second = static_cast<Call&>(other);
    for (const Call* call : {this, &second}) {
        if (!call->IsEstablishedVoice() || !call->FPeer || call->FConference || &second == this) {
            return LINEERR_INVALCALLSTATE;
        }
    }
    Call& conference = OpenConference();
    second.FConference = &conference;
    reply.Succeed(nullptr, conference.shared_from_this());
    // Both members leave CONNECTED or their hold state before the line's other calls are held and
    // the conference connects.
    Enter(LINECALLSTATE_CONFERENCED);
    second.Enter(LINECALLSTATE_CONFERENCED);
    FLine->HoldAll();
    conference.Enter(LINECALLSTATE_CONNECTED);
    return 0;
}

std::vector<Call*> Call::Members() const {
    std::vector<Call*> members;
    for (const auto& call : FLine->Calls()) {
        if (call->FConference == this) members.push_back(call.get());
    }
    return members;
}

// Three parties less one are an ordinary call.
void Call::LeaveConference() {
    // Cleared first, so that this call is not among the others. They are collected before the
    // conference ends, because Members needs its FLine.
    Call* conference = std::exchange(FConference, nullptr);
    if (!conference) return;
    const std::vector<Call*> others = conference->Members();
    conference->End();
    for (Call* other : others) {
        other->FConference = nullptr;
        if (other->FState == LINECALLSTATE_CONFERENCED) other->Enter(LINECALLSTATE_CONNECTED);
    }
}

}  // namespace marvix::exchange
