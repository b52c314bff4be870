#include <marvix/drivers/modem/Setup.h>

#include <algorithm>

namespace marvix::modem {
namespace {

constexpr Duration Patience = 1500ms;
constexpr const char* PlainResults = "ATE0V1Q0";

// What was written before a hang-up still goes out, for as long as the modem keeps taking it.
void Drain(Dialogue& dialogue, std::size_t before = SIZE_MAX) {
    const std::size_t unsent = dialogue.Unsent();
    if (unsent == 0) return;
    if (unsent >= before) {
        dialogue.Purge(false, true);
        return;
    }
    dialogue.Do([&dialogue, unsent] { Drain(dialogue, unsent); }, 1s);
}

void Persuade(Dialogue& dialogue, Persuasion way) {
    switch (way) {
        case Persuasion::Interrupt:
            // The ends of duplex voice, of a recording, and of voice or fax data going out.
            dialogue.Pause(300ms, "\x10^\x10!\x10\x03\r");
            break;
        case Persuasion::Escape:
            dialogue.Pause(1100ms);  // the guard time
            dialogue.Request("+++", Patience);
            break;
        case Persuasion::DropTerminalReady:
            dialogue.Do([&dialogue] { dialogue.Device().SetDataTerminalReady(false); });
            dialogue.Do([&dialogue] { dialogue.Device().SetDataTerminalReady(true); }, 500ms);
            dialogue.Pause(200ms);
            break;
    }
}

void IdentifyVoice(Dialogue& dialogue, Abilities& found) {
    dialogue.Command("AT+FCLASS=8");
    dialogue.Command("AT+VSM=?", [&found](const Answer& formats) {
        found.voice = ChooseVoiceFormat(formats.lines);
    });
}

}  // namespace

void GetAttention(Dialogue& dialogue, Persuasion first, const std::function<void(bool)>& then) {
    dialogue.Do([&dialogue] {
        dialogue.Device().SetDataTerminalReady(true);  // an earlier try may have been abandoned
        dialogue.Expect(Incoming::Text);
        Drain(dialogue);
    });
    Persuade(dialogue, first);
    const auto judge = [&dialogue, first, then](const Answer& answer) {
        if (answer.Ok() || first == Persuasion::DropTerminalReady) return then(answer.Ok());
        GetAttention(dialogue, static_cast<Persuasion>(static_cast<int>(first) + 1), then);
    };
    dialogue.Command(PlainResults, judge, Patience);
}

// With error correction a modem first delivers what it holds, and gives that up to 20 s. Some then
// say OK, some NO CARRIER, and some both.
void GoOnHook(Dialogue& dialogue) {
    dialogue.Request("ATH0\r", 22s);
    dialogue.Pause(100ms);
}

void Greet(Dialogue& dialogue, const std::function<void(bool)>& then) {
    const auto judge = [&dialogue, then](const Answer& answer) {
        if (answer.Ok()) return then(true);
        GetAttention(dialogue, Persuasion::Interrupt, [&dialogue, then](bool listening) {
            if (listening) GoOnHook(dialogue);
            then(listening);
        });
    };
    dialogue.Command(PlainResults, judge, Patience);
}

void Knock(Dialogue& dialogue, const std::function<void(bool)>& then) {
    const auto judge = [then](const Answer& answer) { then(answer.Ok()); };
    dialogue.Command(PlainResults, judge, 500ms);
}

void Identify(Dialogue& dialogue, Abilities& found) {
    dialogue.Command("AT+FCLASS=?", [&](const Answer& classes) {
        const auto has = [&](std::string_view name) {
            return std::ranges::any_of(classes.lines, [&](const std::string& line) {
                return std::ranges::count(Split(line, ":,()\""), name) != 0;
            });
        };
        found = {};
        found.fax = has("1") || has("1.0") || has("2") || has("2.0");
        if (has("8") || has("8.0")) IdentifyVoice(dialogue, found);
    });
}

// One setting to a line, since a modem that refuses one skips the rest of its line.
void PrepareForCalls(Dialogue& dialogue, Abilities& found) {
    for (const char* line : {"AT+FCLASS=0", "ATS0=0", "AT&C1", "AT&D2"}) {
        dialogue.Command(line);
    }
    dialogue.Command("AT+VCID=1", [&](const Answer& standard) {
        found.callerID = standard.Ok();
        if (found.callerID) return;
        dialogue.Command("AT#CID=1",
                         [&found](const Answer& older) { found.callerID = older.Ok(); });
    });
}

void ConfigurePort(tty::Tty& device, const ModemConfig& config) {
    DCB state{.BaudRate = static_cast<int>(config.baudRate)};
    // On a cable without the handshake lines, flow control would hold every byte back for ever.
    if (device.ControlLines().clearToSend) {
        state.fOutxCtsFlow = true;
        state.fRtsControl = RtsControl::RTS_CONTROL_HANDSHAKE;
    }
    device.Configure(state);
}

void ConfigureModem(Dialogue& dialogue, const ModemConfig& config) {
    const auto number = [](DWORD value, DWORD most) {
        return std::to_string(std::min(value, most));
    };
    // Only a modem that has woken up shows whether its CTS works.
    dialogue.Do([&dialogue, config] { ConfigurePort(dialogue.Device(), config); });
    dialogue.Command("ATM" + number(config.speakerMode, MDMSPKR_CALLSETUP));
    dialogue.Command("ATL" + number(config.speakerVolume + 1, MDMVOL_HIGH + 1));
    dialogue.Command("ATS7=" + number(config.callSetupSeconds, 255));
}

void EnterVoiceMode(Dialogue& dialogue, const VoiceFormat& format) {
    dialogue.Command("AT+FCLASS=8", [&](const Answer&) { dialogue.Expect(Incoming::VoiceText); });
    dialogue.Command("AT+VSM=" + std::to_string(format.number) + ",8000");
    // The program decides when silence or idleness ends a call, not the modem.
    dialogue.Command("AT+VSD=128,0");
    dialogue.Command("AT+VIT=0");
}

}  // namespace marvix::modem
