// Who is on a call, and what else the line knows about it.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TTypeOfInfo;

struct QXPhone::TIdentity {
    DWORD changed;
    TCallerIDEvent QXPhone::*event;
    LINECALLPARTY LINECALLINFO::*party;
    WideString TCalls::*lastKey;
};

namespace {

constexpr TRecordSizes CallInfoSizes{1296, 324, 200};

constexpr DWORD Details = LINECALLINFOSTATE_DISPLAY | LINECALLINFOSTATE_USERUSERINFO |
                          LINECALLINFOSTATE_ORIGIN | LINECALLINFOSTATE_REASON;

/// A reason why a party is not known.
struct Marker {
    DWORD flag;
    const char* text;
    bool final;  // the others are what every call starts with, and count only when announced
};

constexpr Marker Markers[] = {
    {LINECALLPARTYID_BLOCKED, "BLO", true},
    {LINECALLPARTYID_OUTOFAREA, "OOA", true},
    {LINECALLPARTYID_UNKNOWN, "UNK", false},
    {LINECALLPARTYID_UNAVAIL, "UNA", false},
};

const Marker* FindMarker(DWORD flags) {
    for (const Marker& marker : Markers) {
        if (flags & marker.flag) return &marker;
    }
    return nullptr;
}

}  // namespace

void QXPhone::cfSendCallInfoEvent(HCALL call, DWORD callInfoStates, bool checkAll) {
    static constexpr TIdentity Identities[] = {
        {LINECALLINFOSTATE_CALLERID, &QXPhone::OnCallerID, &LINECALLINFO::CallerID,
         &TCalls::LastCallerIDKey},
        {LINECALLINFOSTATE_CALLEDID, &QXPhone::OnCalledID, &LINECALLINFO::CalledID,
         &TCalls::LastCalledIDKey},
        {LINECALLINFOSTATE_CONNECTEDID, &QXPhone::OnConnectedID, &LINECALLINFO::ConnectedID,
         &TCalls::LastConnectedIDKey},
        {LINECALLINFOSTATE_REDIRECTIONID, &QXPhone::OnRedirectionID, &LINECALLINFO::RedirectionID,
         &TCalls::LastRedirectionIDKey},
        {LINECALLINFOSTATE_REDIRECTINGID, &QXPhone::OnRedirectingID, &LINECALLINFO::RedirectingID,
         &TCalls::LastRedirectingIDKey},
    };

    std::vector<const TIdentity*> wanted;
    for (const TIdentity& identity : Identities) {
        if (this->*identity.event && (checkAll || (callInfoStates & identity.changed))) {
            wanted.push_back(&identity);
        }
    }
    const bool details = OnCallInfo && !checkAll && (callInfoStates & Details);
    if ((wanted.empty() && !details) || IsDestroying()) return;

    Record<LINECALLINFO> info;
    const auto query = [&](auto& record) { return lineGetCallInfo(call, record); };
    if (const int error = gfReadRecord(info, CallInfoSizes, TErrorMap(errors::Failed), query)) {
        wanted.empty() ? cfCallEvent(call, TCallState::csError, error)
                       : cfRaise(this->*wanted.front()->event, error, u"", u"", call);
        return;
    }
    for (const TIdentity* identity : wanted) {
        if (!cfSendIdentity(call, info, *identity, checkAll)) return;
    }
    if (details) cfSendDetails(call, info, callInfoStates);
}

bool QXPhone::cfSendIdentity(HCALL call, const Record<LINECALLINFO>& info,
                             const TIdentity& identity, bool checkAll) {
    const LINECALLPARTY party = info.Get().*identity.party;
    const Marker* marker = FindMarker(party.dwFlags);
    if (marker && !marker->final && checkAll) return true;

    cfCallSetIndexForCall(call);
    // A handler that pumps may have seen the call to its end.
    const auto raise = [&](int error, const WideString& number, const WideString& name) {
        return cfRaise(this->*identity.event, error, number, name, call) && cfCallsFind(call);
    };

    WideString number = marker ? marker->text : "";
    WideString name;
    if (!marker) {
        // A text that cannot be read is told at once, each time, and then counts as empty.
        for (const auto& [field, text] : {std::pair{party.Number, &number}, {party.Name, &name}}) {
            const int error = cfPointerToWString(info, field, *text);
            if (error && !raise(error, u"", u"")) return false;
        }
    }

    const int error = marker ? errors::NoCallerID : 0;
    const WideString key = WideString(std::to_string(error)) + number + name;
    if (std::exchange(cfCallsFind(call)->*identity.lastKey, key) == key) return true;
    const bool unknown = number.empty() && name.empty();
    return raise(unknown ? errors::NoCallerID : error, number, name);
}

void QXPhone::cfSendDetails(HCALL call, const Record<LINECALLINFO>& info, DWORD callInfoStates) {
    const LINECALLINFO fixed = info.Get();
    const auto text = [&](DWORD changed, TTypeOfInfo type, RecordField field) {
        if (!(callInfoStates & changed) || field.IsEmpty()) return true;
        WideString value;
        const int error = cfPointerToWString(info, field, value);
        return error ? cfCallEvent(call, TCallState::csError, error)
                     : cfRaise(OnCallInfo, type, value, 0, call);
    };
    const auto number = [&](DWORD changed, TTypeOfInfo type, DWORD value) {
        return !(callInfoStates & changed) || cfRaise(OnCallInfo, type, u"", value, call);
    };
    if (!text(LINECALLINFOSTATE_DISPLAY, tiDisplayInfo, fixed.Display)) return;
    if (!text(LINECALLINFOSTATE_USERUSERINFO, tiUserInfo, fixed.UserUserInfo)) return;
    if (!number(LINECALLINFOSTATE_ORIGIN, tiOrigin, fixed.dwOrigin)) return;
    number(LINECALLINFOSTATE_REASON, tiReason, fixed.dwReason);
}

}  // namespace marvix
