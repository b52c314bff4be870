/*
 * Takes one end of a call from dialling through ringing and answering to its end. Route finds the
 * called line and Ring makes a second Call there; the two point at each other through FPeer, and
 * what one does moves the other's state as well. Enter is the usual way to change FState, since it
 * wakes the switchboard and settles whether the program or the fax modem hears of it. Waits use
 * one pending step per call, set by After. To finish, ReleasePeer parts the two ends, and End
 * reports IDLE and takes the call off its line.
 */
#include "Call.h"

#include "Switchboard.h"

namespace marvix::exchange {
namespace {

constexpr Duration DialTime = 200ms;
constexpr Duration RingPeriod = 6s;
constexpr int MostRings = 20;
constexpr Duration HandshakeTime = 1s;
constexpr Duration CarrierWait = 30s;

constexpr std::string_view WithholdPrefix = "*67";
constexpr DWORD VoiceModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_AUTOMATEDVOICE;

}  // namespace

Call::Call(Line& line)
    : FLine(&line),
      FStepDue([this] {
          // The step may end the call and take it off its line, so this reference keeps the object
          // until the step returns. The step is moved out first because it may set its successor
          // through After.
          const auto alive = shared_from_this();
          std::exchange(FNextStep, nullptr)();
      }),
      FPort(std::make_shared<ModemPort>([&board = line.Board()] { board.Wake(); })) {
    FInfo.caller = line.Identity();
}

void Call::Enter(DWORD state, DWORD detail) {
    FState = state;
    FLine->Board().Wake();
    // IDLE gets past a fax modem to the program, which must learn that the call is over.
    if (!FFaxModem || state == LINECALLSTATE_IDLE) return ReportState(state, detail);
    if (state == LINECALLSTATE_CONNECTED) FFaxModem->Connected();
    if (state == LINECALLSTATE_BUSY) FFaxModem->FoundBusy();
    if (state == LINECALLSTATE_DISCONNECTED) FFaxModem->FoundNobody();
}

void Call::After(Duration delay, std::function<void()> step) {
    // A new step replaces one that is still waiting.
    FNextStep = std::move(step);
    FStepDue.After(delay);
}

void Call::Start(const AnsiString& number, const CallParams& params) {
    if (params.bearerMode == LINEBEARERMODE_PASSTHROUGH) {
        SetBearerMode(params.bearerMode, {}, Reply{});
        return;
    }
    FData = params.mediaModes == LINEMEDIAMODE_DATAMODEM;
    if (number == "e") return PickUp();
    // "W102" reports DIALTONE and goes on to DIALING, "102" starts at DIALING, and an empty number
    // stays at dial tone until Dial is called.
    if (number.empty() || number.starts_with('W')) Enter(LINECALLSTATE_DIALTONE);
    if (!number.empty()) BeginDialling(number);
}

TapiResult Call::Dial(const AnsiString& number, Reply reply) {
    if (FState != LINECALLSTATE_DIALTONE) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    BeginDialling(number);
    return 0;
}

void Call::BeginDialling(const AnsiString& number) {
    Enter(LINECALLSTATE_DIALING);
    After(DialTime, [this, keys = KeysOf(number)] { Route(keys); });
}

void Call::Route(const AnsiString& number) {
    const bool withheld = number.starts_with(WithholdPrefix);
    // For "*67102" this looks up "102".
    Line* called = FLine->Board().Find(withheld ? number.substr(WithholdPrefix.size()) : number);
    if (!called) return Enter(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BADADDRESS);
    FInfo.called = called->Identity();
    if (!called->IsFree()) return Enter(LINECALLSTATE_BUSY);

    // Must come before Ring, which takes both the offered call's caller and its display from here.
    if (withheld) FInfo.caller = {.flags = LINECALLPARTYID_BLOCKED};
    Enter(LINECALLSTATE_PROCEEDING);
    Enter(LINECALLSTATE_RINGBACK);
    Ring(*called, {.caller = FInfo.caller, .called = FInfo.called});
}

void Call::Ring(Line& line, CallInfo info) {
    Call& offered = line.AddCall();
    offered.FInfo = std::move(info);
    offered.FInfo.origin = LINECALLORIGIN_INTERNAL;
    offered.FInfo.display = offered.FInfo.caller.name;
    // Information, state and peer are in place before Offer hands the call over.
    offered.FState = LINECALLSTATE_OFFERING;
    offered.FPeer = this;
    FPeer = &offered;

    line.Offer(offered.shared_from_this());
    offered.ReportInfo(LINECALLINFOSTATE_ORIGIN | LINECALLINFOSTATE_REASON |
                       LINECALLINFOSTATE_DISPLAY);
    offered.KeepRinging(0);
}

void Call::KeepRinging(int rings) {
    // Rings fall at 0, 6, 12 and so on to 114 seconds; the step at 20 * 6 = 120 seconds gives up
    // instead. A call in pass-through is kept, so that its program can go on using the modem.
    if (rings == MostRings) {
        ReleasePeer(LINEDISCONNECTMODE_NOANSWER);
        if (!FFaxModem) return End();
        return Enter(LINECALLSTATE_DISCONNECTED);
    }
    if (!FFaxModem) FLine->ReportRing();
    After(RingPeriod, [this, rings] { KeepRinging(rings + 1); });
}

void Call::PickUp() {
    if (Call* ringing = FLine->Board().RingingCall()) {
        FInfo = ringing->FInfo;
        FInfo.reason = LINECALLREASON_PICKUP;
        // The caller moves over before the ringing call ends, and so stays connected to something.
        // If nothing rings, FPeer stays null and a voice call hears dial tone.
        FPeer = std::exchange(ringing->FPeer, nullptr);
        FPeer->FPeer = this;
        ringing->End();
    }
    // Until it has a state, the program could not hang up while the carrier stays away.
    if (FData) Enter(LINECALLSTATE_PROCEEDING);
    Connect();
}

TapiResult Call::Answer(DWORD mediaModes, Reply reply) {
    if (FState != LINECALLSTATE_OFFERING) return LINEERR_INVALCALLSTATE;
    // A request for both voice and data counts as voice.
    FData = !(mediaModes & VoiceModes);
    reply.Succeed();
    Connect();
    return 0;
}

void Call::Connect() {
    // Stops the ringing. FData must be settled by now, because the peer's AwaitCarrier reads it.
    FStepDue.Cancel();
    if (FPeer) {
        FInfo.connected = FInfo.caller;
        FPeer->FInfo.connected = FLine->Identity();
        FPeer->PeerAnswered();
    }
    if (FData) return AwaitCarrier();
    Enter(LINECALLSTATE_CONNECTED);
}

void Call::PeerAnswered() {
    // A transferred party has been connected all along.
    if (FState != LINECALLSTATE_RINGBACK) return ReportInfo(LINECALLINFOSTATE_CONNECTEDID);
    if (FData) return AwaitCarrier();
    Enter(LINECALLSTATE_CONNECTED);
}

void Call::AwaitCarrier() {
    FState = LINECALLSTATE_PROCEEDING;
    // Two data ends connect after one second. Facing a voice call, or nobody, a data end gives up
    // after 30.
    if (FPeer && FPeer->FData) {
        return After(HandshakeTime, [this] { Enter(LINECALLSTATE_CONNECTED); });
    }
    After(CarrierWait, [this] {
        ReleasePeer();
        Enter(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER);
    });
}

TapiResult Call::Drop(Reply reply) {
    if (!FLine) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    const auto alive = shared_from_this();
    // Collected before End, which clears the FLine that Members reads.
    const std::vector<Call*> members = Members();
    // Bytes still waiting in the port go out while FPeer is known.
    if (HasCarrier()) FPort->SendRestTo(*FPeer->FPort, FPeer->FLine->Wire());
    ReleasePeer();
    End();
    for (Call* member : members) {
        member->FConference = nullptr;
        // A call that was still consulting for the conference is let go but not disconnected.
        if (member->FState != LINECALLSTATE_CONFERENCED) continue;
        member->ReleasePeer();
        member->Enter(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
    }
    return 0;
}

void Call::ReleasePeer(DWORD disconnectMode) {
    FStepDue.Cancel();
    Call* peer = std::exchange(FPeer, nullptr);
    if (!peer) return;
    // Both links are cut before the peer changes state. A peer that was still ringing goes
    // straight to IDLE. This call's own state is left for the caller to set.
    peer->FPeer = nullptr;
    peer->FStepDue.Cancel();
    if (peer->FState == LINECALLSTATE_OFFERING && !peer->FFaxModem) return peer->End();
    peer->Enter(LINECALLSTATE_DISCONNECTED, disconnectMode);
}

void Call::End() {
    // Remove may let go of the last reference. IDLE is reported and the conference left while
    // FLine is still set, as Abandon clears it.
    const auto alive = shared_from_this();
    Enter(LINECALLSTATE_IDLE);
    LeaveConference();
    FLine->Remove(*this);
    Abandon();
    FPort->Notify();
}

void Call::Abandon() {
    FLine = nullptr;
    // The peer is not told. Whoever calls End has parted from it beforehand, or it would keep a
    // pointer to this call.
    FPeer = FConference = nullptr;
    FState = LINECALLSTATE_IDLE;
    FStepDue.Cancel();
    FFaxModem.reset();
    FPort->Unplug();
}

}  // namespace marvix::exchange
