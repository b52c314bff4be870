#pragma once

// Getting a modem from any state to a known one. Each function queues steps on the dialogue.

#include <marvix/drivers/modem/Dialogue.h>
#include <marvix/drivers/modem/VoiceCoding.h>

namespace marvix::modem {

struct Abilities {
    bool fax = false;
    bool callerID = false;
    std::optional<VoiceFormat> voice;
};

/// The ways to make a modem listen to commands, the gentlest first.
enum class Persuasion {
    Interrupt,  ///< ends dialling, and fax or voice data in either direction
    Escape,     ///< "+++", for a data connection
    DropTerminalReady,
};

/// Tries `first` and the stronger ways until the modem answers, and tells whether it did.
void GetAttention(Dialogue& dialogue, Persuasion first, const std::function<void(bool)>& then);

/// The same for a modem that was just opened. It is told to hang up only if it seems to be in a
/// call, since some then refuse callers for a while.
void Greet(Dialogue& dialogue, const std::function<void(bool)>& then);

/// Asks once and briefly, which is enough for a modem that has just been switched on.
void Knock(Dialogue& dialogue, const std::function<void(bool)>& then);

void GoOnHook(Dialogue& dialogue);

/// `found` must outlast the steps.
void Identify(Dialogue& dialogue, Abilities& found);

/// Ready to report rings and callers.
void PrepareForCalls(Dialogue& dialogue, Abilities& found);

/// The serial line's settings, at once.
void ConfigurePort(tty::Tty& device, const ModemConfig& config);

/// The serial line's settings, then the modem's.
void ConfigureModem(Dialogue& dialogue, const ModemConfig& config);

void EnterVoiceMode(Dialogue& dialogue, const VoiceFormat& format);

}  // namespace marvix::modem
