/*
 * Runs one telephone call on a modem by turning requests into dialogue steps and the modem's
 * replies into call states. Placing or answering queues commands whose final result reaches
 * `Conclude`, which connects the call as data or voice, or ends it. `HandOver` and `TakeBack` lend
 * the port to the program and reclaim it. Ending the call, dropping it once it is no longer
 * offered, or losing the device goes through `ReleaseModem`, which empties the queue because its
 * steps capture this call. `FLine` must stay set until that is done.
 */
#include <marvix/drivers/modem/ModemCall.h>
#include <marvix/drivers/modem/ModemLine.h>

namespace marvix::modem {
namespace {

constexpr std::string_view Keys = "0123456789ABCD*#";
constexpr std::string_view PickUp = "e";

// Punctuation means nothing to a modem, and other letters would have it dial from its own memory.
std::string DialCommand(std::string_view number, bool tones) {
    constexpr std::string_view Modifiers = ",WTP!@+";
    // On a tone line "555-1234" gives "ATDT5551234" and a carriage return.
    std::string command = tones ? "ATDT" : "ATDP";
    for (const char c : UpperCase(std::string(number))) {
        if (Keys.find(c) != Keys.npos || Modifiers.find(c) != Modifiers.npos) command += c;
    }
    return command + '\r';
}

}  // namespace

ModemCall::ModemCall(ModemLine& line, const std::optional<PartyID>& caller)
    : FLine(&line), FState(caller ? LINECALLSTATE_OFFERING : LINECALLSTATE_UNKNOWN) {
    if (!caller) return;
    FInfo.origin = LINECALLORIGIN_EXTERNAL;
    FInfo.caller = *caller;
}

Dialogue& ModemCall::Talk() const {
    return FLine->Talk();
}

bool ModemCall::PassingThrough() const {
    return FInfo.bearerMode == LINEBEARERMODE_PASSTHROUGH;
}

// A little more than the modem's own limit, so that it is the modem that gives up.
Duration ModemCall::SetupTime() const {
    return std::chrono::seconds(FLine->Config().callSetupSeconds) + 10s;
}

void ModemCall::Enter(DWORD state, DWORD detail) {
    // Entering the present state reports nothing, so a repeated 'r' event gives one RINGBACK.
    if (std::exchange(FState, state) != state) ReportState(state, detail);
}

void ModemCall::SetCaller(const PartyID& caller) {
    if (std::exchange(FInfo.caller, caller) != caller) ReportInfo(LINECALLINFOSTATE_CALLERID);
}

void ModemCall::Place(const AnsiString& number, const CallParams& params) {
    if (params.bearerMode == LINEBEARERMODE_PASSTHROUGH) return HandOver({});
    // Kept as the reason so that `HearEvent` does not take the dial tone for a hang-up.
    if (number == PickUp) FInfo.reason = LINECALLREASON_PICKUP;
    FKind = params.mediaModes & LINEMEDIAMODE_DATAMODEM ? Kind::Data : Kind::Voice;
    if (FKind == Kind::Data) return DialOut(number);

    FLine->QueueVoiceMode();
    number == PickUp ? GoOffHookForVoice() : DialOut(number);
}

void ModemCall::DialOut(const AnsiString& number) {
    const bool waitForTone = number.starts_with('W');
    // "W5551234" selects ATX4 and dials 5551234; a pick-up dials no digits at all.
    const AnsiString digits = number == PickUp ? "" : number.substr(waitForTone ? 1 : 0);
    if (!digits.empty()) FInfo.called = {LINECALLPARTYID_ADDRESS, digits, {}};

    Enter(LINECALLSTATE_DIALING);
    Talk().Command(waitForTone ? "ATX4" : "ATX3",
                   [this](const modem::Answer&) { Enter(LINECALLSTATE_PROCEEDING); });
    Talk().Request(DialCommand(digits, FLine->Config().toneDialing), SetupTime(),
                   [this](const modem::Answer& answer) { Conclude(answer.result); });
}

void ModemCall::GoOffHookForVoice() {
    Talk().Command("AT+VLS=1", [this](const modem::Answer& answer) { Conclude(answer.result); });
}

TapiResult ModemCall::Answer(DWORD mediaModes, Reply reply) {
    if (!Offered()) return LINEERR_INVALCALLSTATE;
    constexpr DWORD VoiceModes = LINEMEDIAMODE_AUTOMATEDVOICE | LINEMEDIAMODE_INTERACTIVEVOICE;
    FKind = (mediaModes & VoiceModes) && FLine->Can().voice ? Kind::Voice : Kind::Data;
    // Set directly, since `Enter` would report it; the call is no longer offered, so a second
    // answer is refused.
    FState = LINECALLSTATE_UNKNOWN;
    // This confirms only that answering has begun; success or failure shows later as a call state.
    reply.Succeed();

    if (FKind == Kind::Voice) {
        FLine->QueueVoiceMode();
        GoOffHookForVoice();
    } else {
        Talk().Request("ATA\r", SetupTime(),
                       [this](const modem::Answer& answer) { Conclude(answer.result); });
    }
    return 0;
}

// The modem's verdict on dialling or answering.
void ModemCall::Conclude(Result result) {
    if (FKind == Kind::Data && result == Result::Connect) {
        // Done in the continuation, before the next byte is looked at, so data right behind the
        // CONNECT line is held and not parsed as text.
        Talk().Expect(Incoming::Raw);
        FCarrier.emplace(Talk(),
                         [this] { End(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL); });
        return Enter(LINECALLSTATE_CONNECTED);
    }
    if (FKind == Kind::Voice && result == Result::Ok) {
        FLine->ConnectSound();
        return Enter(LINECALLSTATE_CONNECTED);
    }
    // Whatever did not suit the kind of call ends it, even an OK on a data call.
    switch (result) {
        case Result::Busy: return End(LINECALLSTATE_BUSY);
        case Result::NoDialTone:
            return End(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE);
        case Result::NoAnswer:
        case Result::Timeout: return End(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER);
        default: return End(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
    }
}

void ModemCall::End(DWORD state, DWORD detail) {
    // The modem is released first, so whoever reacts to the state finds the channel without a
    // port.
    ReleaseModem();
    Enter(state, detail);
}

// No step that knows this call is left in the queue afterwards.
void ModemCall::ReleaseModem() {
    // This comes before the watch goes: its destructor lifts the withholding, and leftovers would
    // then be queued to a modem that may have lost its carrier.
    FChannel->GiveBack();
    FCarrier.reset();
    FLine->Sound().Disconnect();
    Talk().Abandon();
    std::exchange(FSwitching, {}).Fail(LINEERR_INVALCALLSTATE);
}

void ModemCall::Hear(std::string_view line) {
    if (FDropping) return;
    if (line == "RINGING" && FState == LINECALLSTATE_PROCEEDING) Enter(LINECALLSTATE_RINGBACK);
    if (FKind == Kind::Voice && Connected() && line == "OK") FLine->Sound().StreamEnded();
}

void ModemCall::HearEvent(char code) {
    if (FDropping) return;
    if (FState == LINECALLSTATE_PROCEEDING || FState == LINECALLSTATE_RINGBACK) {
        if (code == 'r') Enter(LINECALLSTATE_RINGBACK);
        if (code == 'b') End(LINECALLSTATE_BUSY);
    }
    if (!Connected()) return;

    // Whoever picks up an idle line hears dial tone, and has lost nobody.
    if (code == 'b' || (code == 'd' && FInfo.reason != LINECALLREASON_PICKUP)) {
        End(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
    } else if (code == 'c') {
        ReportMedia(LINEMEDIAMODE_G3FAX);
    } else if (code == '/' || code == '~') {
        // Between '/' and '~' a key is held: '/', '5', '5', '~' reports one 5, while two 5s
        // without those marks report two.
        FKeyIsDown = code == '/';
        FKey = 0;
    } else if (Keys.find(code) != Keys.npos) {
        if (!FKeyIsDown || code != FKey) ReportDigit(code);
        FKey = code;
    }
}

TapiResult ModemCall::GenerateDigits(const AnsiString& digits) {
    if (!Connected()) return LINEERR_INVALCALLSTATE;
    if (FKind != Kind::Voice || PassingThrough()) return LINEERR_OPERATIONUNAVAIL;
    const AnsiString keys = UpperCase(digits);
    // Commas pass and letters count in either case, so "1,a" goes out as "1,A".
    if (keys.find_first_not_of(AnsiString(Keys) + ',') != keys.npos) return LINEERR_INVALDIGITS;
    FLine->Sound().SendDigits(keys);
    return 0;
}

TapiResult ModemCall::SetBearerMode(DWORD bearerMode, RateRange, Reply reply) {
    const bool passThrough = bearerMode == LINEBEARERMODE_PASSTHROUGH;
    if (!FLine) return LINEERR_INVALCALLSTATE;
    if (passThrough && !PassingThrough()) {
        if (!Connected() && !Offered()) return LINEERR_INVALCALLSTATE;
        // The reply waits in `FSwitching` until the queued steps have run, or fails in
        // `ReleaseModem`.
        HandOver(reply);
        return 0;
    }
    if (!passThrough && PassingThrough() && !FChannel->HasPort() && Connected()) {
        return LINEERR_INVALCALLSTATE;  // the hand-over is still on its way
    }
    FInfo.bearerMode = bearerMode;
    if (!passThrough && FChannel->HasPort()) TakeBack();
    reply.Succeed();
    return 0;
}

void ModemCall::HandOver(const Reply& reply) {
    FInfo.bearerMode = LINEBEARERMODE_PASSTHROUGH;
    if (Offered()) FState = LINECALLSTATE_UNKNOWN;
    FSwitching = reply;
    Talk().Do([this] {
        FLine->Sound().StopStreaming();
        FLine->Sound().Disconnect();
        // Added inside the continuation, this step runs after any that the two calls above have
        // queued and before the rest of the queue.
        Talk().Do([this] {
            if (!FCarrier) Talk().Expect(Incoming::Raw);  // else it is already, and holds data
            FChannel->Borrow(Talk());
            std::exchange(FSwitching, {}).Succeed();
            Enter(LINECALLSTATE_CONNECTED);
        });
    });
}

void ModemCall::TakeBack() {
    FChannel->GiveBack();
    if (FKind == Kind::Data) return;  // the connection stands; there is nothing to say to the modem
    GetAttention(Talk(), Persuasion::Interrupt, [this](bool listening) {
        // An error suits no kind of call, so a modem that does not listen ends this one as
        // disconnected.
        if (!listening) return Conclude(Result::Error);
        if (FKind != Kind::Voice) return;
        FLine->QueueVoiceMode();
        GoOffHookForVoice();
    });
}

TapiResult ModemCall::Drop(Reply reply) {
    if (!FLine) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    if (std::exchange(FDropping, true)) return 0;
    if (Offered()) {
        FLine->IgnoreCall();
        return 0;
    }
    // Read now, because `ReleaseModem` resets `FCarrier` and the way to hang up depends on it.
    const bool online = FCarrier.has_value();
    ReleaseModem();
    FLine->HangUp(online ? Persuasion::Escape : Persuasion::Interrupt);
    return 0;
}

void ModemCall::BecomeIdle() {
    // Cleared before the report, so a drop or a change of bearer mode made in response is already
    // refused.
    FLine = nullptr;
    Enter(LINECALLSTATE_IDLE);
}

void ModemCall::LoseDevice() {
    // The channel's user learns of the failure here; the `GiveBack` in `ReleaseModem` then finds
    // no port to return.
    FChannel->Fail();
    ReleaseModem();
    FLine = nullptr;
    FState = LINECALLSTATE_IDLE;
}

}  // namespace marvix::modem
