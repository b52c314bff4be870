#include <marvix/phone/CallTables.h>

#include <algorithm>

namespace marvix {

using enum TCallState;

namespace {

template <class Table, class Test>
auto* FindIf(Table& table, Test test) {
    const auto entry = std::ranges::find_if(table, test);
    return entry == table.end() ? nullptr : &*entry;
}

auto IsCall(HCALL call) {
    return [call](const TCalls& entry) { return entry.CallHandle == call; };
}

auto Holds(CallCell TConsults::*cell, HCALL call) {
    return [=](const TConsults& entry) { return call != 0 && *(entry.*cell) == call; };
}

}  // namespace

TCalls* TCallTables::cfCallsFind(HCALL call) {
    return FindIf(FCalls, IsCall(call));
}

TCalls& TCallTables::cfCallsFindOrAdd(HCALL call) {
    if (TCalls* entry = cfCallsFind(call)) return *entry;
    return FCalls.emplace_back(TCalls{.CallHandle = call, .NextRingNumber = InitialRingNumber});
}

void TCallTables::cfCallsUpdateState(HCALL call, TCallState state) {
    TCalls& entry = cfCallsFindOrAdd(call);
    entry.CallState = state;
    if (state == csWaitingDisconnection) entry.ProgramDisconnect = true;
}

void TCallTables::cfCallsUpdateConnectionRefNum(HCALL call, int refNum) {
    cfCallsFindOrAdd(call).ConnectionRefNum = refNum;
}

void TCallTables::cfCallsClearCall(HCALL call) {
    std::erase_if(FCalls, IsCall(call));
}

void TCallTables::cfSetProgramDisconnectFlag(HCALL call) {
    if (TCalls* entry = cfCallsFind(call)) entry->ProgramDisconnect = true;
    if (TConsults* entry = cfConsultsFind(call)) entry->ProgramDisconnect = true;
}

void TCallTables::cfClearProgramDisconnectFlag(HCALL call) {
    if (TCalls* entry = cfCallsFind(call)) {
        entry->ProgramDisconnect = entry->CallState == csWaitingDisconnection;
    }
    if (TConsults* entry = cfConsultsFind(call)) {
        entry->ProgramDisconnect = entry->State == TConsultCallState::ccsWaitingDisconnection;
    }
}

TCallState TCallTables::cfCallsGetState(HCALL call) const {
    const TCalls* entry = FindIf(FCalls, IsCall(call));
    return entry ? entry->CallState : csError;
}

int TCallTables::cfCallsGetConnectionRefNum(HCALL call) const {
    const TCalls* entry = FindIf(FCalls, IsCall(call));
    return entry ? entry->ConnectionRefNum : 0;
}

bool TCallTables::cfCallsIsOffered(HCALL call) const {
    return Set{csOffering, csRing}.Has(cfCallsGetState(call));
}

bool TCallTables::cfCallsIsLive(HCALL call) const {
    constexpr Set<TCallState> Ended{csDisconnected, csOfferedCallDropped, csWaitingDisconnection};
    const TCalls* entry = FindIf(FCalls, IsCall(call));
    return entry && !Ended.Has(entry->CallState);
}

bool TCallTables::cfCallsAnyCallInProgress() const {
    return FindIf(FCalls, [](const TCalls& entry) { return entry.CallState != csDisconnected; });
}

TConsults* TCallTables::cfConsultsFind(HCALL consultCall) {
    return FindIf(FConsults, Holds(&TConsults::ConsultCallCell, consultCall));
}

TConsults* TCallTables::cfConsultsFindConference(HCALL conferenceCall) {
    return FindIf(FConsults, Holds(&TConsults::ConferenceCallCell, conferenceCall));
}

TConsults* TCallTables::cfConsultsFindPrimary(HCALL primaryCall) {
    return FindIf(FConsults, [&](const TConsults& entry) {
        return entry.PrimaryCall == primaryCall && *entry.ConsultCallCell != 0;
    });
}

bool TCallTables::cfIsPrimaryCall(HCALL call, HCALL& consultCall, HCALL& conferenceCall) const {
    const TConsults* found = FindIf(FConsults, [&](const TConsults& entry) {
        return entry.PrimaryCall == call && entry.HasCalls();
    });
    consultCall = found ? *found->ConsultCallCell : 0;
    conferenceCall = found ? *found->ConferenceCallCell : 0;
    return found;
}

HCALL TCallTables::cfConsultsGetPrimaryCall(HCALL consultCall) {
    const TConsults* entry = cfConsultsFind(consultCall);
    return entry ? entry->PrimaryCall : 0;
}

void TCallTables::cfConsultsUpdateState(HCALL consultCall, TConsultCallState state) {
    TConsults* entry = cfConsultsFind(consultCall);
    if (!entry) return;
    entry->State = state;
    if (state == TConsultCallState::ccsWaitingDisconnection) entry->ProgramDisconnect = true;
}

void TCallTables::cfConsultsClearCall(HCALL call) {
    for (const auto cell : {&TConsults::ConsultCallCell, &TConsults::ConferenceCallCell}) {
        const auto entry = std::ranges::find_if(FConsults, Holds(cell, call));
        if (entry == FConsults.end()) continue;
        *((*entry).*cell) = 0;
        if (!entry->HasCalls()) FConsults.erase(entry);
    }
}

void TCallTables::cfConsultsClearAbandoned() {
    // The telephony layer shares the cell for as long as it may write it.
    std::erase_if(FConsults, [](const TConsults& entry) {
        return !entry.HasCalls() && entry.ConsultCallCell.use_count() == 1;
    });
}

bool TCallTables::cfIsPickupCall(HCALL call) const {
    return std::ranges::count(FPickupCalls, call) != 0;
}

void TCallTables::cfPickupCallsClear(HCALL call) {
    std::erase(FPickupCalls, call);
}

}  // namespace marvix
