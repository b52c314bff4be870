/*
 * Handles what a call carries: bytes between two data modems, the signal of a fax modem, or voice
 * with keypad digits and progress tones. In a frame, Speak adds to what the line says,
 * PlayProgress adds the exchange's tones, and Listen examines what the line hears. Talks and
 * HasCarrier decide which kind of traffic passes. SetBearerMode creates and removes the fax modem,
 * whose dialling, answering and hanging up come back through the three Modem methods.
 */
#include "Call.h"
#include "Switchboard.h"

namespace marvix::exchange {

TapiResult Call::SetBearerMode(DWORD bearerMode, RateRange, Reply reply) {
    // The two modems of a data call stay on line, whoever has their ports.
    const bool wantsModem = bearerMode == LINEBEARERMODE_PASSTHROUGH && !FData;
    const bool voiceOnly = IsHeld() || FConference || FInfo.origin == LINECALLORIGIN_CONFERENCE;
    if (!FLine || (wantsModem && voiceOnly)) return LINEERR_INVALCALLSTATE;
    reply.Succeed();
    FInfo.bearerMode = bearerMode;
    if (wantsModem == (FFaxModem != nullptr)) return 0;

    if (wantsModem) {
        FFaxModem = std::make_unique<FaxModem>(*FPort, static_cast<FaxModem::Hook&>(*this));
        if (FState & (LINECALLSTATE_UNKNOWN | LINECALLSTATE_OFFERING)) {
            // Only the program is told. FState stays OFFERING, by which ModemAnswers later finds
            // the waiting caller.
            ReportState(LINECALLSTATE_CONNECTED);
        }
    } else {
        // Removed before Enter, which would otherwise tell the modem of the disconnection and not
        // the program. A connected call simply carries on as voice.
        FFaxModem.reset();
        if (FState == LINECALLSTATE_CONNECTED) return 0;
        ReleasePeer();
        Enter(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
    }
    return 0;
}

void Call::ModemDials(const std::string& number) {
    // On a call that is already up, the number is not dialled and the modem goes online at once.
    if (FState == LINECALLSTATE_CONNECTED) return FFaxModem->Connected();
    ReleasePeer();
    BeginDialling(number);
}

void Call::ModemAnswers() {
    if (FState == LINECALLSTATE_CONNECTED) return FFaxModem->Connected();
    if (FState == LINECALLSTATE_OFFERING) return Connect();
    FFaxModem->FoundNobody();
}

void Call::ModemHangsUp() {
    if (FState == LINECALLSTATE_OFFERING) return;  // it was on hook already, and the line rings on
    ReleasePeer();
    // Set directly, so the program still sees CONNECTED and can have the modem dial again.
    FState = LINECALLSTATE_DISCONNECTED;
}

TapiResult Call::GenerateDigits(const AnsiString& digits) {
    if (!FLine) return LINEERR_INVALCALLSTATE;
    FLine->Board().Wake();
    return FKeypad.Press(digits) ? 0 : LINEERR_INVALDIGITS;
}

TapiResult Call::MonitorTones(std::span<const LINEMONITORTONE> tones) {
    if (!FLine) return LINEERR_INVALCALLSTATE;
    FLine->Board().Wake();
    FDetector.Monitor(tones);
    return 0;
}

bool Call::Talks() const {
    if (FState == LINECALLSTATE_CONFERENCED) return FConference->FState == LINECALLSTATE_CONNECTED;
    // A conference call does not talk itself: its members carry the sound.
    return FState == LINECALLSTATE_CONNECTED && !FData && FInfo.origin != LINECALLORIGIN_CONFERENCE;
}

Line* Call::TalksTo() const {
    // Both ends must talk, so a hold at either end stops the sound both ways.
    return FPeer && Talks() && FPeer->Talks() ? FPeer->FLine : nullptr;
}

bool Call::HasCarrier() const {
    return FData && FState == LINECALLSTATE_CONNECTED && FPeer;
}

ProgressTone Call::Progress() const {
    switch (FState) {
        case LINECALLSTATE_DIALTONE: return ProgressTone::Dial;
        case LINECALLSTATE_RINGBACK: return ProgressTone::RingBack;
        case LINECALLSTATE_BUSY: return ProgressTone::Busy;
        default: break;
    }
    if (!Talks()) return ProgressTone::None;
    if (!FPeer) return ProgressTone::Dial;  // picked up, with nothing to pick
    // After a transfer to a line that is still ringing, this end is CONNECTED already and hears
    // ringback.
    return FPeer->FState == LINECALLSTATE_OFFERING ? ProgressTone::RingBack : ProgressTone::None;
}

bool Call::Busy() const {
    if (HasCarrier()) return FPort->CanSendTo(*FPeer->FPort);
    if (FFaxModem) return FFaxModem->Busy() && !FLine->Wire().Faults().muteModem;
    return FKeypad.Busy() || (Talks() && FDetector.Expects(Progress()));
}

void Call::Speak(Frame& said) {
    if (HasCarrier()) {
        // Faults belong to the line that receives, hence the peer's wire.
        FPort->SendTo(*FPeer->FPort, FPeer->FLine->Wire());
    } else if (FFaxModem && !FLine->Wire().Faults().muteModem) {
        FFaxModem->AddTo(said);
    } else {
        FPort->Discard();
        Frame unheard{};  // the line may have turned to somebody else
        // Testing CONNECTED as well lets digits pressed on a conference call be heard, for which
        // Talks is false.
        FKeypad.AddTo(FState == LINECALLSTATE_CONNECTED || Talks() ? said : unheard);
    }
}

void Call::PlayProgress(Frame& heard) {
    FProgress.AddTo(heard, Progress());
}

void Call::Listen(const Frame& heard) {
    if (FFaxModem) {
        if (!FLine->Wire().Faults().muteModem) FFaxModem->Listen(heard);
    } else if (Talks()) {
        const ToneDetector::Heard found = FDetector.Listen(heard);
        // The line hears a conference as one, so one member reports for all.
        if (!FConference || FConference->Members().front() == this) {
            for (const char digit : found.digits) ReportDigit(digit);
            if (found.faxTone) ReportMedia(LINEMEDIAMODE_G3FAX);
        }
        // Each call has its own list of monitored tones, so members report these separately.
        for (const DWORD tone : found.tones) ReportTone(tone);
    }
    FPort->Notify();
}

}  // namespace marvix::exchange
