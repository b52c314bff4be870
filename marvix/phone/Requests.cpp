// Requests that wait for their reply: what follows when it comes, and when it does not.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TConsultCallState;
using enum TRequestType;

namespace {

constexpr WPARAM TimerID = 1;

constexpr TErrorMap DialCodes{errors::CallFailed,
                              {{LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                               {LINEERR_INVALADDRESS, errors::BadDialNumber}}};
constexpr TErrorMap ConsultCodes{errors::Failed, {{LINEERR_OPERATIONUNAVAIL, errors::LineSetup}}};
constexpr TErrorMap PassthroughCodes{errors::Failed, {{LINEERR_NOMEM, errors::OutOfMemory}}};
constexpr TErrorMap GeneralCodes{
    errors::Failed,
    {{LINEERR_NOMEM, errors::OutOfMemory}, {LINEERR_NOTOWNER, errors::NotCallOwner}}};

auto SetUpBy(const TReply& reply) {
    return [&](const TConsults& entry) { return entry.ConsultCallCell == reply.Cell; };
}

}  // namespace

void TQXTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    KillTimer(FWindow, TimerID);
    if (FEnabled && Interval != 0 && OnTimer && !SetTimer(FWindow, TimerID, Interval)) {
        FOwner.cfLineEvent(TLineState::lsError, errors::OutOfMemory);
    }
}

void TQXTimer::WndProc(TMessage& message) {
    if (message.Msg == WM_TIMER) {
        FOwner.cfGuarded([this] { Raise(OnTimer, this); });
    } else {
        message.Result = DefWindowProcA(FWindow, message.Msg, message.WParam, message.LParam);
    }
}

void QXPhone::cfSetTimeOut(int value) {
    if (value >= 0) FTimeOut = value;
}

int QXPhone::cfRepliesAdd(TapiResult request, const TErrorMap& codes, TReply reply,
                          Duration extra) {
    if (request < 0) return codes(request);
    reply.RequestID = request;
    reply.Deadline = DeadlineAfter(Milliseconds(FTimeOut) + extra);
    FReplies.push_back(std::move(reply));
    FTimer.Enabled = true;
    return 0;
}

std::optional<TReply> QXPhone::cfRepliesRemove(TapiResult requestID) {
    const auto found = std::ranges::find(FReplies, requestID, &TReply::RequestID);
    if (found == FReplies.end()) return std::nullopt;
    TReply reply = std::move(*found);
    FReplies.erase(found);
    if (FReplies.empty()) FTimer.Enabled = false;
    return reply;
}

bool QXPhone::cfRepliesIsCallInRequest(HCALL call) const {
    const auto reply = std::ranges::find(FReplies, call, &TReply::CallHandle);
    if (reply == FReplies.end()) return false;
    return !(reply->CallConnected && Set{rtMakeCall, rtPickup, rtAnswer}.Has(reply->RequestType));
}

void QXPhone::cfTreatSuccess(const TReply& reply) {
    switch (reply.RequestType) {
        case rtPickup: FPickupCalls.push_back(*reply.Cell); [[fallthrough]];
        case rtMakeCall:
        case rtConference: cfCallsUpdateConnectionRefNum(*reply.Cell, reply.Param); break;
        case rtConsultSetup: cfConsultEvent(*reply.Cell, reply.CallHandle, ccsStarted); break;
        case rtHangup: cfTreatHangupReply(reply); break;
        case rtPassthrough:
            FPassthroughOn = reply.Param == PassthroughOn;
            cfMonitorCall(reply.CallHandle, !FPassthroughOn);
            SendMessage(reply.ReplyWindow, WM_QXPHONE_PASSTHROUGH, 0, 0);
            break;
        default: break;
    }
}

void QXPhone::cfTreatFailure(const TReply& reply, TapiResult result) {
    const HCALL call = reply.CallHandle;
    const HCALL primary = cfConsultsGetPrimaryCall(call);
    for (const HCALL staying : reply.Transferred) cfClearProgramDisconnectFlag(staying);

    switch (reply.RequestType) {
        case rtMakeCall:
        case rtPickup: cfLineEvent(TLineState::lsError, DialCodes(result)); break;
        case rtBlindTransfer:
        case rtHold:
        case rtConference: cfCallError(call, DialCodes(result)); break;
        case rtConsultDial:
            if (primary) cfConsultEvent(call, primary, ccsError, DialCodes(result));
            break;
        case rtConsultEnd: cfConsultEvent(call, primary, ccsError, ConsultCodes(result)); break;
        case rtConsultSetup:
            std::erase_if(FConsults, SetUpBy(reply));
            cfConsultEvent(0, call, ccsError, ConsultCodes(result));
            break;
        case rtHangup:
            if (cfCallError(call, errors::HangupFailed)) cfTreatHangupReply(reply);
            break;
        case rtPassthrough: cfCallError(call, PassthroughCodes(result)); break;
        default: cfRequestError(call, GeneralCodes(result)); break;
    }
}

void QXPhone::cfTreatTimeOut(const TReply& reply) {
    const HCALL call = reply.CallHandle;
    if (reply.RequestType == rtConsultDial || reply.RequestType == rtConsultEnd) {
        cfConsultEvent(call, cfConsultsGetPrimaryCall(call), ccsError, errors::TelephonyTimeOut);
        return;
    }
    const auto life = WatchLifetime();
    if (reply.RequestType == rtAnswer) cfHangupCall(call);
    if (reply.RequestType == rtHangup) cfTreatHangupReply(reply);
    if (!life.expired()) cfRequestError(call, errors::TelephonyTimeOut);
}

void QXPhone::cfRequestError(HCALL call, int code) {
    call ? cfCallError(call, code) : cfLineEvent(TLineState::lsError, code);
}

void QXPhone::cfTimeOut(TObject*) {
    const auto life = WatchLifetime();
    const auto overdue = [now = Clock::now()](const TReply& reply) { return reply.Deadline < now; };
    while (!life.expired()) {
        const auto reply = std::ranges::find_if(FReplies, overdue);
        if (reply == FReplies.end()) {
            FTimer.Enabled = !FReplies.empty();
            return;
        }
        cfTreatTimeOut(*cfRepliesRemove(reply->RequestID));
    }
}

}  // namespace marvix
