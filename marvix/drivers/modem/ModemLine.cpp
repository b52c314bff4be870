/*
 * Presents each AT modem on a tty as a telephone line that carries at most one call. Attach opens
 * the tty, greets the modem, learns its abilities and only then listens for what it says unasked.
 * Those lines go to a call that is past being offered, and otherwise to the ring handling, which
 * makes a call out of the first ring. A failed opening, a close and a lost device all end in
 * Release, which gives up the call, the dialogue and the alarms together.
 */
#include <marvix/drivers/modem/ModemLine.h>
#include <marvix/platform/loop/Waits.h>

#include <unistd.h>

#include <list>

namespace marvix::modem {
namespace {

// The slowest cadences ring every six seconds.
constexpr Duration RingGap = 8s;

class Provider final : public LineProvider {
public:
    explicit Provider(const std::vector<std::string>& ttys) : FLines(ttys.begin(), ttys.end()) {}

    std::vector<LineDevice*> Lines() override {
        std::vector<LineDevice*> lines;
        for (ModemLine& line : FLines) lines.push_back(&line);
        return lines;
    }

private:
    // A list never moves its elements: Lines hands out pointers to them, and their alarms hold
    // this.
    std::list<ModemLine> FLines;
};

}  // namespace

std::shared_ptr<LineProvider> MakeProvider(const std::vector<std::string>& ttys) {
    return std::make_shared<Provider>(ttys);
}

// Runs already in the initialisers of the wave devices, so it may rely only on FPath, which is
// declared before them.
AnsiString ModemLine::Name() const {
    constexpr std::string_view Folder = "/dev/";
    return "Modem on " + FPath.substr(FPath.starts_with(Folder) ? Folder.size() : 0);
}

// A tty that cannot be opened leaves FKnown as it was, so it is not mistaken for a silent modem.
void ModemLine::Probe() {
    if (FKnown == Known::Abilities) return;
    // A modem that was switched off may be on by now, but only the first question waits long.
    if (Attach(FKnown == Known::Silence ? Knock : Greet) == 0) Close();
}

LineCaps ModemLine::Caps() {
    Probe();
    LineCaps caps;
    caps.name = Name();
    caps.addresses = {""};
    caps.mediaModes = LINEMEDIAMODE_DATAMODEM;
    if (FAbilities.fax) caps.mediaModes |= LINEMEDIAMODE_G3FAX;
    if (FAbilities.voice) {
        caps.mediaModes |=
            LINEMEDIAMODE_UNKNOWN | LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_AUTOMATEDVOICE;
        caps.digitModes = LINEDIGITMODE_DTMF;
    }
    if (FAbilities.callerID) {
        caps.callerIDFlags = LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME |
                             LINECALLPARTYID_BLOCKED | LINECALLPARTYID_OUTOFAREA;
    }
    return caps;
}

std::shared_ptr<WaveDevice> ModemLine::Wave(WaveDirection direction) {
    if (FKnown == Known::Nothing) Probe();  // every use of a sound card asks
    if (!FAbilities.voice) return nullptr;
    return direction == WaveDirection::Output ? FWaveOut : FWaveIn;
}

TapiResult ModemLine::Open() {
    return Attach(Greet);
}

TapiResult ModemLine::Attach(Greeting greet) {
    auto device = tty::Tty::Open(FPath);
    if (!device) {
        return access(FPath.c_str(), R_OK | W_OK) == 0 ? LINEERR_ALLOCATED : LINEERR_NODEVICE;
    }
    ConfigurePort(*device, FConfig);
    FDialogue = std::make_unique<Dialogue>(std::move(device));

    bool listening = false;
    // The verdict is written to a local variable, so this function returns only once the dialogue
    // is idle or released.
    greet(Talk(), [&](bool answered) {
        listening = answered;
        if (!listening) return;
        Identify(Talk(), FAbilities);
        PrepareForCalls(Talk(), FAbilities);
        ConfigureModem(Talk(), FConfig);
    });
    WaitUntil([this] { return Talk().Idle() || Talk().Device().Failed(); }, Forever);
    if (!listening || Talk().Device().Failed()) {
        // A later failure does not undo abilities already learnt, and Caps goes on reporting them.
        if (FKnown == Known::Nothing) FKnown = Known::Silence;
        Release();
        return LINEERR_NODEVICE;
    }
    FKnown = Known::Abilities;

    Talk().OnLine = [this](std::string_view line) { Hear(line); };
    Talk().OnEvent = [this](char code) {
        if (FCall) FCall->HearEvent(code);
    };
    Talk().OnFailed = [this] { FLoss.After({}); };
    return 0;
}

void ModemLine::Close() {
    if (const auto call = FCall) call->Drop({});
    WaitUntil([this] { return !FDialogue || Talk().Idle(); }, 30s);
    Release();
}

void ModemLine::Lose() {
    Release();
    ReportClosed();
}

void ModemLine::Release() {
    // Voice holds a plain pointer to the dialogue and its Disconnect writes through it, so the
    // call hears of the loss while the dialogue still exists. RingingStopped then finds no call
    // and only clears the ring state.
    if (const auto call = std::exchange(FCall, nullptr)) call->LoseDevice();
    FDialogue.reset();
    FLoss.Cancel();
    FRingsStop.Cancel();
    RingingStopped();
}

// During a call the modem is not ours to talk to; it hears of the change when it hangs up.
void ModemLine::Configure(const ModemConfig& config) {
    if (std::exchange(FConfig, config) == config || !FDialogue || FCall) return;
    ConfigureModem(Talk(), FConfig);
}

TapiResult ModemLine::MakeCall(const AnsiString& number, const CallParams& params, Reply reply) {
    if (!FDialogue) return LINEERR_NODEVICE;
    if (FCall) return LINEERR_CALLUNAVAIL;
    const bool voice = !(params.mediaModes & LINEMEDIAMODE_DATAMODEM) &&
                       params.bearerMode != LINEBEARERMODE_PASSTHROUGH;
    if (voice && !FAbilities.voice) return LINEERR_INVALMEDIAMODE;

    FCall = std::make_shared<ModemCall>(*this, std::nullopt);
    reply.Succeed(FCall);
    FCall->Place(number, params);
    return 0;
}

void ModemLine::QueueVoiceMode() {
    if (FAbilities.voice) EnterVoiceMode(Talk(), *FAbilities.voice);
}

void ModemLine::ConnectSound() {
    if (FAbilities.voice) FVoice->Connect(Talk(), FAbilities.voice->coding);
}

void ModemLine::Hear(std::string_view line) {
    if (FCall && !FCall->Offered()) return FCall->Hear(line);
    if (ReadCallerID(line, FCaller)) {
        // A number that comes before the first ring is forgotten unless a ring or another such
        // line follows within eight seconds.
        FRingsStop.After(RingGap);
        if (FCall) FCall->SetCaller(FCaller);
    } else if (IsRing(line)) {
        HearRing();
    }
}

void ModemLine::HearRing() {
    // Renewed for ignored rings too, since FIgnoringRings must last until the ringing ends. Rings
    // six seconds apart keep putting the alarm off, and it fires eight seconds after the last one.
    FRingsStop.After(RingGap);
    if (FIgnoringRings) return;
    if (!FCall) {
        FCall = std::make_shared<ModemCall>(*this, FCaller);
        Offer(FCall);
    }
    ReportRing();
}

void ModemLine::RingingStopped() {
    FCaller = {};
    FIgnoringRings = false;
    // A call that is no longer merely offered stays, although the alarm set by its last ring still
    // fires.
    if (FCall && FCall->Offered()) EndCall();
}

void ModemLine::IgnoreCall() {
    FIgnoringRings = true;
    EndCall();
}

// A program in pass-through may have changed any setting, so all are made anew.
void ModemLine::HangUp(Persuasion first) {
    GetAttention(Talk(), first, [this](bool listening) {
        if (!listening) {
            EndCall();
            return FLoss.After({});
        }
        GoOnHook(Talk());
        PrepareForCalls(Talk(), FAbilities);
        ConfigureModem(Talk(), FConfig);
        Talk().Do([this] {
            RingingStopped();
            EndCall();
        });
    });
}

void ModemLine::EndCall() {
    // The line is free before the call goes idle, so a program that dials again in response is not
    // told that a call is in the way.
    if (const auto call = std::exchange(FCall, nullptr)) call->BecomeIdle();
}

}  // namespace marvix::modem
