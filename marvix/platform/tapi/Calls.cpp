#include <marvix/platform/tapi/Packing.h>
#include <marvix/platform/tapi/Telephony.h>

namespace marvix {
namespace {

/// Why the program may not act on the call; 0 when it may.
TapiResult Refusal(const OpenCall* entry) {
    if (!entry) return LINEERR_INVALCALLHANDLE;
    if (!entry->owner) return LINEERR_NOTOWNER;
    return entry->idle ? LINEERR_INVALCALLSTATE : 0;
}

using CallRequest = std::function<TapiResult(LineCall&, Reply)>;

TapiResult Ask(HCALL call, const CallRequest& request, const CallCell& newCall = {},
               const CallCell& conference = {}) {
    Telephony& telephony = Telephony::Instance();
    const OpenCall* entry = telephony.Call(call);
    if (const TapiResult refusal = Refusal(entry)) return refusal;
    const auto ask = [&](Reply reply) { return request(*entry->call, reply); };
    return telephony.Request(entry->listener, ask, newCall, conference);
}

TapiResult AskToDial(HCALL call, TapiResult (LineCall::*request)(const AnsiString&, Reply),
                     const AnsiString& number) {
    if (!IsDialable(number)) return LINEERR_INVALADDRESS;
    return Ask(call, [&](LineCall& self, Reply reply) { return (self.*request)(number, reply); });
}

TapiResult AskWithOther(HCALL call, TapiResult (LineCall::*request)(LineCall&, Reply), HCALL other,
                        const CallCell& conference = {}) {
    Telephony& telephony = Telephony::Instance();
    const OpenCall* second = telephony.Call(other);
    if (const TapiResult refusal = Refusal(second)) return refusal;
    const auto ask = [&](LineCall& self, Reply reply) {
        const bool sameLine = telephony.Call(call)->listener.handle == second->listener.handle;
        if (call == other || !sameLine) return LINEERR_INVALCALLHANDLE;
        return (self.*request)(*second->call, reply);
    };
    return Ask(call, ask, {}, conference);
}

TapiResult SetModes(HCALL call, DWORD OpenCall::*field, DWORD modes) {
    OpenCall* entry = Telephony::Instance().Call(call);
    if (!entry) return LINEERR_INVALCALLHANDLE;
    entry->*field = modes;
    return 0;
}

}  // namespace

bool IsDialable(std::string_view number) {
    // Modems ignore the eighth bit, so it could hide either.
    const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
    const std::size_t end = number.find(';');
    return std::ranges::all_of(number, printable) &&
           (end == number.npos || end == number.size() - 1);
}

TapiResult lineMakeCall(HLINE line, const CallCell& call, const AnsiString& number,
                        const CallParams& params) {
    Telephony& telephony = Telephony::Instance();
    const OpenLine* open = telephony.Line(line);
    if (!open) return LINEERR_INVALLINEHANDLE;
    if (params.addressID >= open->caps.addresses.size()) return LINEERR_INVALADDRESSID;
    if (!(params.mediaModes & open->caps.mediaModes)) return LINEERR_INVALMEDIAMODE;
    if (!IsDialable(number)) return LINEERR_INVALADDRESS;
    const auto ask = [&](Reply reply) { return open->device->MakeCall(number, params, reply); };
    return telephony.Request(open->listener, ask, call);
}

TapiResult lineDial(HCALL call, const AnsiString& number) {
    return AskToDial(call, &LineCall::Dial, number);
}

TapiResult lineAnswer(HCALL call) {
    return Ask(call, [&](LineCall& self, Reply reply) {
        Telephony& telephony = Telephony::Instance();
        const OpenLine* line = telephony.Line(telephony.Call(call)->listener.handle);
        return self.Answer(line->mediaModes, reply);
    });
}

TapiResult lineDrop(HCALL call) {
    Telephony& telephony = Telephony::Instance();
    const OpenCall* entry = telephony.Call(call);
    if (Refusal(entry) != LINEERR_INVALCALLSTATE) return Ask(call, &LineCall::Drop);

    // The call ended by itself, and the program has yet to hear of it. That is no failure.
    const auto request = static_cast<TapiResult>(telephony.NewHandle());
    telephony.Post(entry->listener, {0, LINE_REPLY, static_cast<DWORD>(request)});
    return request;
}

TapiResult lineHold(HCALL call) {
    return Ask(call, &LineCall::Hold);
}

TapiResult lineUnhold(HCALL call) {
    return Ask(call, &LineCall::Unhold);
}

TapiResult lineSetCallParams(HCALL call, DWORD bearerMode, RateRange rates) {
    return Ask(call, [&](LineCall& self, Reply reply) {
        return self.SetBearerMode(bearerMode, rates, reply);
    });
}

TapiResult lineBlindTransfer(HCALL call, const AnsiString& number) {
    return AskToDial(call, &LineCall::BlindTransfer, number);
}

TapiResult lineSetupTransfer(HCALL call, const CallCell& consultCall) {
    return Ask(call, &LineCall::SetupTransfer, consultCall);
}

TapiResult lineSetupConference(HCALL call, const CallCell& conferenceCall,
                               const CallCell& consultCall) {
    return Ask(call, &LineCall::SetupConference, consultCall, conferenceCall);
}

TapiResult lineCompleteTransfer(HCALL call, HCALL consultCall, const CallCell& conferenceCall,
                                DWORD transferMode) {
    if (transferMode == LINETRANSFERMODE_TRANSFER) {
        return AskWithOther(call, &LineCall::CompleteTransfer, consultCall);
    }
    return AskWithOther(call, &LineCall::JoinInConference, consultCall, conferenceCall);
}

TapiResult lineAddToConference(HCALL conferenceCall, HCALL consultCall) {
    return AskWithOther(conferenceCall, &LineCall::AddToConference, consultCall);
}

TapiResult lineDeallocateCall(HCALL call) {
    return Telephony::Instance().RemoveCall(call) ? 0 : LINEERR_INVALCALLHANDLE;
}

TapiResult lineGetCallInfo(HCALL call, Record<LINECALLINFO>& info) {
    OpenCall* entry = Telephony::Instance().Call(call);
    if (!entry) return LINEERR_INVALCALLHANDLE;
    if (entry->call) entry->info = entry->call->Info();
    return LinePacked(PackCallInfo(entry->info, entry->wideStrings, info));
}

TapiResult lineGenerateDigits(HCALL call, const AnsiString& digits) {
    const OpenCall* entry = Telephony::Instance().Call(call);
    if (const TapiResult refusal = Refusal(entry)) return refusal;
    const AnsiString keys = UpperCase(digits);
    if (keys.find_first_not_of("0123456789ABCD*#,") != keys.npos) return LINEERR_INVALDIGITS;
    return entry->call->GenerateDigits(keys);
}

TapiResult lineMonitorDigits(HCALL call, DWORD digitModes) {
    return SetModes(call, &OpenCall::digitModes, digitModes);
}

TapiResult lineMonitorMedia(HCALL call, DWORD mediaModes) {
    return SetModes(call, &OpenCall::mediaModes, mediaModes);
}

TapiResult lineMonitorTones(HCALL call, std::span<const LINEMONITORTONE> tones) {
    Telephony& telephony = Telephony::Instance();
    OpenCall* entry = telephony.Call(call);
    if (!entry) return LINEERR_INVALCALLHANDLE;
    if (entry->idle) return LINEERR_INVALCALLSTATE;

    std::vector wanted(tones.begin(), tones.end());
    for (const auto& [handle, other] : telephony.calls) {
        if (handle != call && other.call == entry->call) {
            wanted.insert(wanted.end(), other.tones.begin(), other.tones.end());
        }
    }
    if (const TapiResult refusal = entry->call->MonitorTones(wanted)) return refusal;
    entry->tones.assign(tones.begin(), tones.end());
    return 0;
}

}  // namespace marvix
