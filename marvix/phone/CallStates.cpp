// What the states of the line's calls mean for the tables and for the program.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TCallState;
using enum TConsultCallState;

namespace {

/// A state that says how far a call has got, and means the same for every kind of call.
struct Progress {
    DWORD tapiState;
    DWORD detail;  // 0 for any
    TCallState call;
    TConsultCallState consultation;
};

// The first matching row wins, so the two disconnect rows with a detail must stay above the one
// that takes any. A disconnection for lack of a dial tone gives csNoDialTone, while one with any
// mode but these two falls through to csRemotePartyDisconnected.
constexpr Progress Progresses[] = {
    {LINECALLSTATE_DIALTONE, 0, csDialTone, ccsDialTone},
    {LINECALLSTATE_DIALING, 0, csDialing, ccsDialing},
    {LINECALLSTATE_PROCEEDING, 0, csProceeding, ccsProceeding},
    {LINECALLSTATE_RINGBACK, 0, csRingBack, ccsRingBack},
    {LINECALLSTATE_CONNECTED, 0, csConnected, ccsConnected},
    {LINECALLSTATE_BUSY, 0, csBusy, ccsBusy},
    {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BUSY, csBusy, ccsBusy},
    {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE, csNoDialTone, ccsNoDialTone},
    {LINECALLSTATE_DISCONNECTED, 0, csRemotePartyDisconnected, ccsRemotePartyDisconnected},
    {LINECALLSTATE_IDLE, 0, csDisconnected, ccsDisconnected},
};

// Returns null for a state that is not in the table, such as LINECALLSTATE_OFFERING. Both callers
// then report nothing.
const Progress* FindProgress(DWORD tapiState, DWORD detail) {
    for (const Progress& row : Progresses) {
        if (row.tapiState == tapiState && (row.detail == 0 || row.detail == detail)) return &row;
    }
    return nullptr;
}

// The same telephony state can mean different things, depending on what the call did before.
// Connected after csOnHold is csUnhold, and as that is what the table then holds, a further
// connected is plain csConnected. Idle after an offer means that nobody answered in time. An empty
// result means that there is nothing to report.
std::optional<TCallState> NextState(TCallState previous, DWORD tapiState, DWORD detail) {
    switch (tapiState) {
        case LINECALLSTATE_OFFERING: return csOffering;
        case LINECALLSTATE_CONFERENCED: return csInConference;
        case LINECALLSTATE_ONHOLD:
        case LINECALLSTATE_ONHOLDPENDCONF:
        case LINECALLSTATE_ONHOLDPENDTRANSFER: return csOnHold;
        case LINECALLSTATE_CONNECTED:
            if (previous == csOnHold) return csUnhold;
            return previous == csInConference ? csRemovedFromConference : csConnected;
        case LINECALLSTATE_IDLE:
            return Set{csOffering, csRing}.Has(previous) ? csOfferedCallDropped : csDisconnected;
        default:
            const Progress* progress = FindProgress(tapiState, detail);
            return progress ? std::optional(progress->call) : std::nullopt;
    }
}

// After these states the call still has to be dropped on this side, which AutoDisconnect does for
// the program.
constexpr Set<TCallState> FarEndGone{csRemotePartyDisconnected, csBusy, csNoDialTone};
constexpr Set<TConsultCallState> ConsultedGone{ccsRemotePartyDisconnected, ccsBusy, ccsNoDialTone};
// The states whose event carries the connection reference number; the others carry 0.
constexpr Set<TCallState> WithRefNum{
    csConnected, csProceeding, csDialing,  csRemotePartyDisconnected,
    csBusy,      csNoDialTone, csDialTone, csRingBack};

}  // namespace

// Raises the ring event for each offered call, or for the only call in the table if none is
// offered yet.
void QXPhone::cfTreatRing() {
    // The handles are copied first, because a handler may add or remove calls while the events are
    // raised.
    std::vector<HCALL> ringing;
    for (const TCalls& entry : FCalls) {
        if (cfCallsIsOffered(entry.CallHandle)) ringing.push_back(entry.CallHandle);
    }
    // A ring can come before its call is offered.
    if (ringing.empty() && FCalls.size() == 1) ringing.push_back(FCalls.front().CallHandle);

    for (const HCALL call : ringing) {
        // The handler of an earlier call may have dealt with this one.
        if (call != ringing.front() && !cfCallsIsOffered(call)) continue;
        TCalls& entry = *cfCallsFind(call);
        FCurrentCall = call;
        entry.CallState = csRing;
        // The number is taken and raised before the handler runs, as the entry may be gone
        // afterwards. A false result ends the loop without touching the object again.
        if (!cfCallEvent(call, csRing, entry.NextRingNumber++)) return;
    }
}

// Sends a state down one of three ways: consultation calls, conferences, and all other calls. The
// pickup mark is cleared first, whatever the kind of call.
void QXPhone::cfTreatCallState(HCALL call, DWORD tapiState, DWORD detail) {
    if (tapiState == LINECALLSTATE_DISCONNECTED) cfPickupCallsClear(call);
    if (cfIsConsultCall(call)) return cfTreatConsultState(call, tapiState, detail);

    const TConsults* conference = cfConsultsFindConference(call);
    if (!conference) return cfTreatOrdinaryState(call, call, tapiState, detail);

    // The program knows a conference only through the call that it was set up from.
    if (tapiState == LINECALLSTATE_IDLE) return cfReleaseCall(call);
    if (tapiState == LINECALLSTATE_CONNECTED || tapiState == LINECALLSTATE_ONHOLDPENDCONF) return;
    if (cfCallsFind(conference->PrimaryCall)) {
        cfTreatOrdinaryState(call, conference->PrimaryCall, tapiState, detail);
    }
}

// The state belongs to call, but the program is told of it under reportedCall. The two differ only
// for a conference, which is reported as the call it was set up from.
void QXPhone::cfTreatOrdinaryState(HCALL call, HCALL reportedCall, DWORD tapiState, DWORD detail) {
    const auto state = NextState(cfCallsGetState(call), tapiState, detail);
    if (!state || (state == csDialing && cfIsPickupCall(call))) return;
    // A disconnection that the program asked for itself, or one of a call no longer in the table,
    // is not reported as the far end's doing.
    if (state == csRemotePartyDisconnected) {
        const TCalls* entry = cfCallsFind(call);
        if (!entry || entry->ProgramDisconnect) return;
    }
    if (state == csConnected) {
        cfMonitorCall(call, true);
        // Requests still waiting on this call learn that it has been connected in the meantime.
        for (TReply& reply : FReplies) reply.CallConnected |= reply.CallHandle == call;
    }

    const bool idle = tapiState == LINECALLSTATE_IDLE;
    if (idle) cfCloseCommHandle(call);
    // Releases an idle call only after its event, so the handler still finds it in the tables. The
    // handler may also destroy the component, and the lifetime watch then keeps the release from
    // using it.
    const Finally release([&, life = WatchLifetime()] {
        if (idle && !life.expired()) cfReleaseCall(call);
    });
    if (!cfReportCallState(reportedCall, *state)) return;
    // Looked up again, because the handler may already have got rid of the call.
    if (FarEndGone.Has(*state) && AutoDisconnect && cfCallsFind(reportedCall)) {
        cfHangupCall(reportedCall);
    }
}

// The table is updated before the event, so a handler sees the new state. A connected fax call is
// announced as csWaitingForFaxCommand while the table keeps csConnected. For the other modes the
// number passed along is 1 for data and 0 for voice.
bool QXPhone::cfReportCallState(HCALL call, TCallState state) {
    FCurrentCall = call;
    cfCallsUpdateState(call, state);
    const int refNum = WithRefNum.Has(state) ? cfCallsGetConnectionRefNum(call) : 0;
    if (state != csConnected) return cfCallEvent(call, state, 0, refNum);
    if (FCurrentMediaMode == TMediaMode::mmFax) {
        return cfCallEvent(call, csWaitingForFaxCommand, 0, refNum);
    }
    return cfCallEvent(call, csConnected, FCurrentMediaMode == TMediaMode::mmData, refNum);
}

void QXPhone::cfTreatConsultState(HCALL call, DWORD tapiState, DWORD detail) {
    TConsults& entry = *cfConsultsFind(call);
    const HCALL primary = entry.PrimaryCall;
    // For the program a consultation ends when it joins the conference, though its handle lives
    // on. Conferenced is noted so that the real end of the call is not reported a second time.
    if (tapiState == LINECALLSTATE_CONFERENCED) {
        entry.State = ccsDisconnected;
        if (!OnConsultCallState || IsDestroying()) return;
        entry.Conferenced = true;
        cfConsultEvent(call, primary, ccsDisconnected);
        return;
    }

    const Progress* progress = FindProgress(tapiState, detail);
    if (!progress) return;
    const TConsultCallState state = progress->consultation;
    if (state == ccsRemotePartyDisconnected && (entry.ProgramDisconnect || entry.Conferenced))
        return;
    if (state == ccsConnected) cfMonitorCall(call, true);
    entry.State = state;

    // Copied because the handler can cause the entry to be removed before the number is dialled.
    const AnsiString number = entry.Number;
    const Finally release([&, life = WatchLifetime()] {
        if (state == ccsDisconnected && !life.expired()) cfReleaseCall(call);
    });
    if (state == ccsDisconnected && entry.Conferenced) return;
    if (!cfConsultEvent(call, primary, state) || !cfIsConsultCall(call)) return;

    // The number is dialled only now that the consultation call has its dial tone. If the call did
    // not survive the event, the line above has already returned.
    if (state == ccsDialTone) {
        cfConsultCallDialNumber(number, primary, call);
    } else if (ConsultedGone.Has(state) && AutoDisconnect) {
        if (const int error = cfConsultCallCancel(cfConsultsFind(call))) {
            cfConsultEvent(call, primary, ccsError, error);
        }
    }
}

// Switches the detection of digits and of fax tones together. A mode of 0 turns each of them off.
void QXPhone::cfMonitorCall(HCALL call, bool on) {
    lineMonitorDigits(call, on ? FOwnLine.DigitModes : 0);
    lineMonitorMedia(call, on ? FOwnLine.FaxMediaModes : 0);
}

// The communications handle is closed while the call handle is still valid. Once the tables are
// cleared, the handle is unknown to the lookups.
void QXPhone::cfReleaseCall(HCALL call) {
    cfCloseCommHandle(call);
    lineDeallocateCall(call);
    cfConsultsClearCall(call);
    cfPickupCallsClear(call);
    cfCallsClearCall(call);
}

}  // namespace marvix
