#include <marvix/platform/tapi/FieldDialog.h>
#include <marvix/platform/tapi/Packing.h>
#include <marvix/platform/tapi/Settings.h>
#include <marvix/platform/tapi/Telephony.h>

namespace marvix {
namespace {

constexpr DWORD MaxCallSetupSeconds = 255;  // what a modem's register holds

const std::vector<AnsiString>& BaudRates() {
    static const std::vector<AnsiString> rates{"300",   "1200",  "2400",  "4800",   "9600",
                                               "19200", "38400", "57600", "115200", "230400"};
    return rates;
}

ModemConfig Decode(ByteView block) {
    const auto at = [&](std::size_t offset) { return LoadLittleEndian<DWORD>(block, offset); };
    return {
        .baudRate = at(UMDEVCFG::BaudRate),
        .callSetupSeconds = at(UMDEVCFG::dwCallSetupFailTimer),
        .speakerMode = at(UMDEVCFG::dwSpeakerMode),
        .speakerVolume = at(UMDEVCFG::dwSpeakerVolume),
        .toneDialing = (at(UMDEVCFG::dwPreferredModemOptions) & UMDEVCFG::MDM_TONE_DIAL) != 0,
    };
}

Bytes Encode(const ModemConfig& config, Bytes block = Bytes(UMDEVCFG::Size)) {
    const auto put = [&](std::size_t offset, DWORD value) {
        StoreLittleEndian<DWORD>(block, offset, value);
    };
    put(UMDEVCFG::dwSize, UMDEVCFG::Size);
    put(UMDEVCFG::dwProviderSubType, UMDEVCFG::PST_MODEM);
    put(UMDEVCFG::BaudRate, config.baudRate);
    put(UMDEVCFG::dwCallSetupFailTimer, config.callSetupSeconds);
    put(UMDEVCFG::dwSpeakerMode, config.speakerMode);
    put(UMDEVCFG::dwSpeakerVolume, config.speakerVolume);
    put(UMDEVCFG::dwPreferredModemOptions, config.toneDialing ? UMDEVCFG::MDM_TONE_DIAL : 0);
    return block;
}

bool IsValid(ByteView block) {
    if (block.size() != UMDEVCFG::Size) return false;
    const ModemConfig config = Decode(block);
    return LoadLittleEndian<DWORD>(block, UMDEVCFG::dwProviderSubType) == UMDEVCFG::PST_MODEM &&
           std::ranges::count(BaudRates(), std::to_string(config.baudRate)) != 0 &&
           config.callSetupSeconds >= 1 && config.callSetupSeconds <= MaxCallSetupSeconds &&
           config.speakerMode <= MDMSPKR_CALLSETUP && config.speakerVolume <= MDMVOL_HIGH;
}

Bytes LoadBlock(const AnsiString& lineName) {
    const auto& unsaved = Telephony::Instance().unsavedConfigs;
    if (unsaved.contains(lineName)) return unsaved.at(lineName);
    const auto stored = ReadSetting(ModemsKey, lineName);
    return stored && IsValid(*stored) ? *stored : Encode({});
}

/// Runs `work` with the name of a line that is a modem.
template <class Work>
TapiResult OnModem(int deviceID, Work work) {
    LineDevice* device = Telephony::Instance().Device(deviceID);
    if (!device) return LINEERR_BADDEVICEID;
    const LineCaps caps = device->Caps();
    return IsModem(caps) ? work(caps.name) : LINEERR_INVALDEVICECLASS;
}

DialogField Choice(AnsiString name, DWORD index, std::vector<AnsiString> choices) {
    return {std::move(name), choices.at(index), choices};
}

/// Beyond the choices when the value is none of them.
DWORD Chosen(const DialogField& field) {
    return static_cast<DWORD>(std::ranges::find(field.choices, field.value) -
                              field.choices.begin());
}

DWORD Number(const DialogField& field) {
    return ParseInteger(Trim(field.value)).value_or(0);
}

}  // namespace

ModemConfig LoadModemConfig(const AnsiString& lineName) {
    return Decode(LoadBlock(lineName));
}

TapiResult lineGetDevConfig(int deviceID, Record<VARSTRING>& config) {
    return OnModem(deviceID, [&](const AnsiString& name) {
        return LinePacked(PackBlock(LoadBlock(name), config));
    });
}

TapiResult lineSetDevConfig(int deviceID, ByteView config) {
    return OnModem(deviceID, [&](const AnsiString& name) {
        if (!IsValid(config)) return LINEERR_INVALPARAM;
        const Bytes block(config.begin(), config.end());
        if (block == LoadBlock(name)) return 0;

        // A user without a registry of their own can still quieten the modem for this run.
        Telephony& telephony = Telephony::Instance();
        telephony.unsavedConfigs.erase(name);
        if (!WriteSetting(ModemsKey, {name, REG_BINARY, block})) {
            telephony.unsavedConfigs[name] = block;
        }
        telephony.Device(deviceID)->Configure(Decode(block));
        return 0;
    });
}

TapiResult lineConfigDialog(int deviceID, HWND parent) {
    return OnModem(deviceID, [&](const AnsiString& name) {
        const Bytes block = LoadBlock(name);
        const ModemConfig old = Decode(block);
        FieldDialog dialog{.parent = parent, .title = name};
        dialog.fields = {
            {"Port speed", std::to_string(old.baudRate), BaudRates()},
            {"Seconds to connect", std::to_string(old.callSetupSeconds)},
            Choice("Speaker", old.speakerMode,
                   {"Off", "Until connected", "On", "After dialling, until connected"}),
            Choice("Speaker volume", old.speakerVolume, {"Low", "Medium", "High"}),
            Choice("Dialling", old.toneDialing, {"Pulse", "Tone"}),
        };
        if (!ShowFieldDialog(dialog)) return 0;

        const auto& fields = dialog.fields;
        const ModemConfig edited{Number(fields.at(0)), Number(fields.at(1)), Chosen(fields.at(2)),
                                 Chosen(fields.at(3)), Chosen(fields.at(4)) != 0};
        return lineSetDevConfig(deviceID, Encode(edited, block));
    });
}

}  // namespace marvix
