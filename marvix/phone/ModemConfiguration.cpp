// A saved configuration is one byte with the line's number, followed by the VARSTRING.

#include <marvix/foundation/UnitQXReg.h>
#include <marvix/phone/UnitQXPhone.h>

namespace marvix {
namespace {

constexpr std::size_t ConfigSize = 2048;
constexpr std::size_t MaxSavedSize = 1024;

constexpr TErrorMap ConfigCodes{errors::Failed,
                                {{LINEERR_BADDEVICEID, errors::BadLineDevice},
                                 {LINEERR_INVALPARAM, errors::InvalidArgument},
                                 {LINEERR_NODEVICE, errors::NoLineDevice},
                                 {LINEERR_NOMEM, errors::OutOfMemory}}};

}  // namespace

void QXPhone::cfApplyModemSettings() {
    Record<VARSTRING> record(ConfigSize);
    if (lineGetDevConfig(FLineID, record)) return;
    const auto current = record.Read(record.Get().String);
    if (!current || current->size() < UMDEVCFG::Size) return;

    Bytes config(current->begin(), current->end());
    if (LoadLittleEndian<DWORD>(config, UMDEVCFG::dwProviderSubType) == UMDEVCFG::PST_MODEM) {
        if (const auto mode = ModemSpeaker.Mode; mode != TModemSpeakerMode::smDefault) {
            StoreLittleEndian<DWORD>(config, UMDEVCFG::dwSpeakerMode, static_cast<DWORD>(mode));
        }
        if (const auto volume = ModemSpeaker.Volume; volume != TModemSpeakerVolume::svDefault) {
            StoreLittleEndian<DWORD>(config, UMDEVCFG::dwSpeakerVolume, static_cast<DWORD>(volume));
        }
        StoreLittleEndian<WORD>(config, UMDEVCFG::fwOptions,
                                ShowModemIcon ? UMDEVCFG::LAUNCH_LIGHTS : 0);
    }
    lineSetDevConfig(FLineID, config);
}

int QXPhone::LineConfigDialog(HWND parentWindow, int lineID) {
    if (cfCallsAnyCallInProgress()) return errors::CallInProgress;
    if (const int error = cfLineInitialize()) return error;
    return ConfigCodes(lineConfigDialog(lineID, parentWindow));
}

int QXPhone::LineConfigDialogSave(HWND parentWindow, HKEY rootKey, const AnsiString& key,
                                  const AnsiString& valueName, int lineID) {
    if (const int error = LineConfigDialog(parentWindow, lineID)) return error;
    if (rootKey == 0 && key.empty() && valueName.empty()) return errors::InvalidArgument;

    Record<VARSTRING> record(MaxSavedSize);
    if (const int error = ConfigCodes(lineGetDevConfig(lineID, record))) return error;
    if (!record.IsComplete()) return errors::Failed;
    Bytes value{static_cast<Byte>(lineID)};
    Append(value, ByteView(record.bytes).first(record.Get().Header.dwNeededSize));

    TQXRegistry registry;
    registry.RootKey = rootKey;
    if (!registry.OpenKey(key, true)) return errors::Failed;
    registry.WriteBinaryData(valueName, value.data(), static_cast<int>(value.size()));
    return 0;
}

int QXPhone::LineConfigLoad(HKEY rootKey, const AnsiString& key, const AnsiString& valueName,
                            int lineID) {
    if (cfCallsAnyCallInProgress()) return errors::CallInProgress;
    if (!FReplies.empty()) return errors::RequestInProgress;
    if (const int error = cfLineInitialize()) return error;

    TQXRegistry registry;
    registry.RootKey = rootKey;
    TRegDataInfo stored;
    if (!registry.OpenKey(key, true) && !registry.OpenKey(key, false))
        return errors::ConfigKeyNotFound;
    if (!registry.GetDataInfo(valueName, stored)) return errors::ConfigKeyNotFound;
    Bytes value(1 + MaxSavedSize);
    if (stored.RegData != TRegDataType::rdBinary || stored.DataSize > std::ssize(value)) {
        return errors::Failed;
    }
    value.resize(registry.ReadBinaryData(valueName, value.data(), static_cast<int>(value.size())));
    if (value.size() <= sizeof(VARSTRING)) return errors::Failed;
    if (value.front() != lineID) return errors::LineSetup;

    Record<VARSTRING> record;
    record.bytes.assign(value.begin() + 1, value.end());
    const auto config = record.Read(record.Get().String);
    if (!config || record.Get().Header.dwTotalSize > MaxSavedSize) return errors::Failed;
    return lineSetDevConfig(lineID, *config) ? errors::Failed : 0;
}

}  // namespace marvix
