/*
 * Keeps the records of a line's calls in three lists: ordinary calls, consultations with their
 * conferences, and pickup calls. The call handle is the key, and each lookup is a search from one
 * end of a list. A failed lookup gives null, -1, 0, false or an error state, whereas the updates
 * of ordinary calls add a missing entry. The pointers returned lead into the lists themselves, so
 * they hold only until an entry is added or removed.
 */
#include <marvix/phone/CallTables.h>

#include <algorithm>
#include <ranges>

namespace marvix {

using enum TCallState;

namespace {

int IndexIf(const auto& table, auto test) {
    const auto entry = std::ranges::find_if(table, test);
    return entry == table.end() ? -1 : static_cast<int>(entry - table.begin());
}

// Gives a pointer to the entry in the table, not to a copy, so changes made through it stay. Null
// if no entry passes the test.
auto* FindIf(auto& table, auto test) {
    const int index = IndexIf(table, test);
    return index < 0 ? nullptr : &table[index];
}

auto IsCall(HCALL call) {
    return [call](const TCalls& entry) { return entry.CallHandle == call; };
}

// Tests the cell that the member pointer selects, so one function serves consultation and
// conference handles. The handle 0 never matches: cleared cells hold 0, and a search for it would
// otherwise find an unrelated entry.
auto Holds(CallCell TConsults::*cell, HCALL call) {
    return [=](const TConsults& entry) { return call != 0 && *(entry.*cell) == call; };
}

}  // namespace

int TCallTables::cfCallsGetIndex(HCALL call) const {
    return IndexIf(FCalls, IsCall(call));
}

TCalls* TCallTables::cfCallsFind(HCALL call) {
    return FindIf(FCalls, IsCall(call));
}

// Returns the index of the call's entry and adds an entry first if there is none.
int TCallTables::cfCallSetIndexForCall(HCALL call) {
    if (const int index = cfCallsGetIndex(call); index >= 0) return index;
    FCalls.push_back({.CallHandle = call, .NextRingNumber = InitialRingNumber});
    return static_cast<int>(FCalls.size()) - 1;
}

void TCallTables::cfCallsUpdateState(HCALL call, TCallState state) {
    TCalls& entry = FCalls[cfCallSetIndexForCall(call)];
    entry.CallState = state;
    // The flag is set here but not taken back by later states, so it is still there when the
    // disconnection arrives.
    if (state == csWaitingDisconnection) entry.ProgramDisconnect = true;
}

void TCallTables::cfCallsUpdateConnectionRefNum(HCALL call, int refNum) {
    FCalls[cfCallSetIndexForCall(call)].ConnectionRefNum = refNum;
}

void TCallTables::cfCallsClearCall(HCALL call) {
    std::erase_if(FCalls, IsCall(call));
}

void TCallTables::cfSetProgramDisconnectFlag(HCALL call) {
    if (TCalls* entry = cfCallsFind(call)) entry->ProgramDisconnect = true;
    if (TConsults* entry = cfConsultsFind(call)) entry->ProgramDisconnect = true;
}

// Takes the mark back, except where a hangup is already under way: then the flag stays set, as the
// disconnection is still the program's own.
void TCallTables::cfClearProgramDisconnectFlag(HCALL call) {
    if (TCalls* entry = cfCallsFind(call)) {
        entry->ProgramDisconnect = entry->CallState == csWaitingDisconnection;
    }
    if (TConsults* entry = cfConsultsFind(call)) {
        entry->ProgramDisconnect = entry->State == TConsultCallState::ccsWaitingDisconnection;
    }
}

// An unknown call has the state csError, so it counts neither as offered nor as anything else that
// is tested for by state.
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

// A call whose far end has gone, or that met a busy line, is still live, since it has yet to be
// dropped.
bool TCallTables::cfCallsIsLive(HCALL call) const {
    constexpr Set<TCallState> Ended{csDisconnected, csOfferedCallDropped, csWaitingDisconnection};
    const TCalls* entry = FindIf(FCalls, IsCall(call));
    return entry && !Ended.Has(entry->CallState);
}

// Only csDisconnected counts as over. A call that waits for its disconnection is still in
// progress.
bool TCallTables::cfCallsAnyCallInProgress() const {
    return FindIf(FCalls, [](const TCalls& entry) { return entry.CallState != csDisconnected; });
}

int TCallTables::cfConsultsGetIndex(HCALL consultCall) const {
    return IndexIf(FConsults, Holds(&TConsults::ConsultCallCell, consultCall));
}

TConsultCallState TCallTables::cfConsultsGetState(HCALL consultCall) const {
    const int index = cfConsultsGetIndex(consultCall);
    return index < 0 ? TConsultCallState::ccsError : FConsults[index].State;
}

TConsults* TCallTables::cfConsultsFind(HCALL consultCall) {
    return FindIf(FConsults, Holds(&TConsults::ConsultCallCell, consultCall));
}

TConsults* TCallTables::cfConsultsFindConference(HCALL conferenceCall) {
    // The latest consultation that took the conference up is the one it is reported for.
    const auto latest = std::ranges::find_if(FConsults | std::views::reverse,
                                             Holds(&TConsults::ConferenceCallCell, conferenceCall));
    return latest == FConsults.rend() ? nullptr : &*latest;
}

// Needs a consultation handle that is set, whereas cfIsPrimaryCall also accepts an entry that has
// only its conference left.
TConsults* TCallTables::cfConsultsFindPrimary(HCALL primaryCall) {
    return FindIf(FConsults, [&](const TConsults& entry) {
        return entry.PrimaryCall == primaryCall && *entry.ConsultCallCell != 0;
    });
}

// Both handles are written in every case, with 0 for what does not exist, so callers can use them
// even when the result is false.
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

// The entry goes only with its last handle. With consultation 7 and conference 9, clearing 7 sets
// that cell to 0 and keeps the entry, and clearing 9 then erases it.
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
        // A count of 1 means that the entry is the only owner. A consultation still being set up
        // also has no handles yet, but its cell is shared, so it stays.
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
