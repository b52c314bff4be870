#pragma once

// What a line provider tells about its lines, calls and phone devices. Texts are UTF-8.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/tapi/Codes.h>

#include <array>
#include <vector>

namespace marvix {

/// In milliseconds; 0 leaves a value to the provider.
struct LINEDIALPARAMS {
    DWORD dwDialPause = 0;
    DWORD dwDialSpeed = 0;
    DWORD dwDigitDuration = 0;
    DWORD dwWaitForDialtone = 0;
};

/// A tone of up to three frequencies (Hz; 0 is unused, and three zeros mean silence) that must last
/// for dwDuration milliseconds.
struct LINEMONITORTONE {
    DWORD dwAppSpecific = 0;
    DWORD dwDuration = 0;
    DWORD dwFrequency1 = 0;
    DWORD dwFrequency2 = 0;
    DWORD dwFrequency3 = 0;
};

using LINEEXTENSIONID = std::array<DWORD, 4>;

struct LineCaps {
    AnsiString name;                    ///< a modem's configuration is stored under it
    std::vector<AnsiString> addresses;  ///< at least one; empty where its number is not known
    DWORD mediaModes = 0;               ///< LINEMEDIAMODE; with DATAMODEM the line is a modem
    DWORD digitModes = 0;               ///< LINEDIGITMODE: what it can detect
    DWORD callerIDFlags = 0;            ///< LINECALLPARTYID: what it may learn of a caller
    DWORD calledIDFlags = 0;
    LINEDIALPARAMS dialParams;
    bool wideStrings = false;  ///< programs get its texts in UTF-16

    // For boards with requests of their own; see LineDevice::DevSpecific.
    LINEEXTENSIONID extensionID{};
    DWORD extensionVersion = 0;
    Bytes devSpecific;
};

struct CallParams {
    DWORD addressID = 0;
    DWORD mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;  ///< DATAMODEM, or else a voice call
    DWORD bearerMode = LINEBEARERMODE_VOICE;            ///< or PASSTHROUGH
    LINEDIALPARAMS dialParams;
};

/// In bit/s: the speeds at which a program is ready to use a call's modem.
struct RateRange {
    DWORD minRate = 0;
    DWORD maxRate = 0;
};

struct PartyID {
    /// LINECALLPARTYID: ADDRESS and NAME for what is known, or the reason why nothing is.
    DWORD flags = LINECALLPARTYID_UNKNOWN;
    AnsiString number;
    AnsiString name;

    bool operator==(const PartyID&) const = default;
};

struct CallInfo {
    DWORD addressID = 0;
    DWORD bearerMode = LINEBEARERMODE_VOICE;
    DWORD origin = LINECALLORIGIN_OUTBOUND;
    DWORD reason = LINECALLREASON_DIRECT;
    PartyID caller;
    PartyID called;
    PartyID connected;
    PartyID redirection;  ///< where the call was sent on to
    PartyID redirecting;  ///< who sent it on
    AnsiString display;
    AnsiString userUserInfo;
};

/// What the user may set for a modem. The layer keeps it in the registry.
struct ModemConfig {
    DWORD baudRate = 115200;      ///< between the computer and the modem
    DWORD callSetupSeconds = 60;  ///< how long a dialled data call may take to connect
    DWORD speakerMode = MDMSPKR_DIAL;
    DWORD speakerVolume = MDMVOL_MEDIUM;
    bool toneDialing = true;

    bool operator==(const ModemConfig&) const = default;
};

/// A handset or a speaker.
struct HookSwitchCaps {
    DWORD modes = 0;  ///< PHONEHOOKSWITCHMODE; 0 when the phone has no such device
    bool volume = false;
    bool gain = false;
};

struct PhoneCaps {
    HookSwitchCaps handset;
    HookSwitchCaps speaker;
    DWORD ringModes = 0;  ///< numbered from 1; mode 0 is silence
    DWORD lamps = 0;
    DWORD displayRows = 0;
    DWORD displayColumns = 0;
};

struct PhoneStatus {
    DWORD handsetMode = PHONEHOOKSWITCHMODE_ONHOOK;
    DWORD speakerMode = PHONEHOOKSWITCHMODE_ONHOOK;
    DWORD ringMode = 0;
    DWORD ringVolume = 0;
    std::vector<DWORD> lampModes;  ///< PHONELAMPMODE
    AnsiString display;            ///< row after row, without line breaks
};

}  // namespace marvix
