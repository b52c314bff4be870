// The handset, speaker, ringer, lamps and display that come with a line.

#include <marvix/foundation/Rounding.h>
#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TMicSpeakerState;

namespace {

constexpr int MaxSetting = 10;
constexpr int MaxLevel = 65535;
constexpr TErrorMap DeviceCodes{errors::ExternalDeviceUnavailable};

constexpr std::pair<DWORD, TExtPhoneState> Changes[] = {
    {PHONESTATE_DISPLAY, TExtPhoneState::tpsDisplay},
    {PHONESTATE_LAMP, TExtPhoneState::tpsLamp},
    {PHONESTATE_RINGMODE, TExtPhoneState::tpsRingMode},
    {PHONESTATE_RINGVOLUME, TExtPhoneState::tpsRingVolume},
};

/// The states are in the order of the modes' bits.
constexpr DWORD HookSwitchMode(TMicSpeakerState state) {
    return PHONEHOOKSWITCHMODE_ONHOOK << static_cast<int>(state);
}

DWORD Level(int setting) {
    return static_cast<DWORD>(Round(static_cast<double>(setting) / MaxSetting * MaxLevel));
}

/// Whether `setting` has changed.
bool Store(int& setting, int value, const AnsiString& property) {
    if (value >= 0 && value <= MaxSetting) return std::exchange(setting, value) != value;
    ShowMessage(property + " property must be set to a value ranging from 0 to 10");
    return false;
}

}  // namespace

int TExtDev::GetMicSpeakerState(TMicSpeakerState& state) {
    if (!FPhone.IsActive) return errors::LineNotActive;
    TLineCaps caps;
    if (const int error = FPhone.GetLineCaps(FPhone.LineID, caps)) return error;
    const bool handset = FDevice == PHONEHOOKSWITCHDEV_HANDSET;
    if (handset && !caps.Has(TLineCap::lcExtDevHandset)) return errors::NoHandset;
    if (!handset && !caps.Has(TLineCap::lcExtDevAux)) return errors::NoAuxiliaryDevice;
    if (!Handle()) return errors::Failed;

    Record<PHONESTATUS> record(sizeof(PHONESTATUS));
    if (phoneGetStatus(Handle(), record)) return errors::MicSpeakerState;
    const PHONESTATUS status = record.Get();
    const DWORD mode = handset ? status.dwHandsetHookSwitchMode : status.dwSpeakerHookSwitchMode;
    for (const auto each :
         {msMicOffSpeakerOff, msMicOnSpeakerOff, msMicOffSpeakerOn, msMicOnSpeakerOn}) {
        if (mode & HookSwitchMode(each)) state = each;
    }
    return 0;
}

int TExtDev::SetMicSpeakerState(TMicSpeakerState state) {
    if (!FPhone.IsActive) return errors::LineNotActive;
    if (FPhone.cfRepliesIsCallInRequest(FPhone.FCurrentCall)) return errors::RequestInProgress;
    TMicSpeakerState current = FDesiredState;
    if (const int error = GetMicSpeakerState(current); error || current == state) return error;
    FDesiredState = state;
    return cfUpdateMicSpeakerState(false);
}

int TExtDev::cfUpdateMicSpeakerState(bool untracked) {
    const TapiResult request = phoneSetHookSwitch(Handle(), FDevice, HookSwitchMode(FDesiredState));
    if (untracked) return 0;
    return FPhone.cfRepliesAdd(request, TErrorMap(errors::MicSpeakerState),
                               {TRequestType::rtHookSwitch, FPhone.FCurrentCall});
}

void TExtDev::QXUpdate() {
    cfUpdateMicSpeakerState(true);
    phoneSetVolume(Handle(), FDevice, Level(FSpeakerVolume));
    phoneSetGain(Handle(), FDevice, Level(FMicGain));
}

void TExtDev::cfSetMicGain(int value) {
    if (Store(FMicGain, value, "MicGain") && Handle())
        phoneSetGain(Handle(), FDevice, Level(value));
}

void TExtDev::cfSetSpeakerVolume(int value) {
    if (Store(FSpeakerVolume, value, "SpeakerVolume") && Handle()) {
        phoneSetVolume(Handle(), FDevice, Level(value));
    }
}

DWORD TExtDev::Handle() const {
    return FPhone.cfGetPhoneHandle();
}

int QXPhone::cfCheckExtPhone(int count) const {
    if (!IsActive) return errors::LineNotActive;
    return count == 0 ? errors::ExternalDeviceUnavailable : 0;
}

int QXPhone::cfExtPhoneRequest(TapiResult request) {
    return cfRepliesAdd(request, DeviceCodes, {TRequestType::rtExtPhone, FCurrentCall});
}

int QXPhone::ExtPhoneSetRing(int ringMode, int volume) {
    if (const int error = cfCheckExtPhone(FOwnLine.NumOfRings)) return error;
    if (ringMode > FOwnLine.NumOfRings || volume < 0 || volume > MaxLevel) {
        return errors::InvalidArgument;
    }
    return cfExtPhoneRequest(phoneSetRing(FPhone, ringMode, volume));
}

int QXPhone::ExtPhoneGetRing(int& ringMode, int& volume) {
    if (!IsActive) return errors::LineNotActive;
    DWORD mode = 0;
    DWORD level = 0;
    if (const int error = DeviceCodes(phoneGetRing(FPhone, mode, level))) return error;
    ringMode = static_cast<int>(mode);
    volume = static_cast<int>(level);
    return 0;
}

int QXPhone::ExtPhoneSetLamp(int lampID, int lampMode) {
    if (const int error = cfCheckExtPhone(FOwnLine.NumOfLamps)) return error;
    if (lampID >= FOwnLine.NumOfLamps) return errors::InvalidArgument;
    return cfExtPhoneRequest(phoneSetLamp(FPhone, lampID, lampMode));
}

int QXPhone::ExtPhoneGetLamp(int lampID, int& lampMode) {
    if (!IsActive) return errors::LineNotActive;
    DWORD mode = 0;
    if (const int error = DeviceCodes(phoneGetLamp(FPhone, lampID, mode))) return error;
    lampMode = static_cast<int>(mode);
    return 0;
}

int QXPhone::ExtPhoneSetDisplay(int row, int column, const WideString& text) {
    const int rows = FOwnLine.NumOfDisplayRows;
    const int columns = FOwnLine.NumOfDisplayCols;
    if (const int error = cfCheckExtPhone(rows + columns)) return error;
    if (row > rows || column > columns) return errors::InvalidArgument;
    return cfExtPhoneRequest(
        phoneSetDisplay(FPhone, row, column, EncodeText(text, FOwnLine.WideStrings)));
}

int QXPhone::ExtPhoneGetDisplay(WideString& text) {
    const int rows = FOwnLine.NumOfDisplayRows;
    const int columns = FOwnLine.NumOfDisplayCols;
    if (const int error = cfCheckExtPhone(rows + columns)) return error;

    const std::size_t characters = std::size_t(std::max(rows, 1)) * std::max(columns, 1);
    const std::size_t size = 2 * (sizeof(VARSTRING) + characters);
    Record<VARSTRING> display;
    const auto query = [&](auto& record) { return phoneGetDisplay(FPhone, record); };
    if (const int error = gfReadRecord(display, {size, size}, DeviceCodes, query)) return error;
    return cfPointerToWString(display, display.Get().String, text);
}

void QXPhone::cfPHONECALLBACK(DWORD hDevice, DWORD dwMsg, DWORD dwParam1, DWORD dwParam2, DWORD) {
    if (dwMsg == PHONE_CLOSE && hDevice == FPhone) FPhone = 0;
    if (dwMsg == PHONE_STATE) return cfTreatPhoneState(dwParam1);
    if (dwMsg != PHONE_REPLY) return;

    const auto reply = cfRepliesRemove(static_cast<TapiResult>(dwParam1));
    if (!reply || static_cast<TapiResult>(dwParam2) >= 0) return;
    cfLineEvent(TLineState::lsError, reply->RequestType == TRequestType::rtHookSwitch
                                         ? errors::MicSpeakerState
                                         : errors::ExternalDeviceUnavailable);
}

void QXPhone::cfTreatPhoneState(DWORD changed) {
    for (const auto& [flag, state] : Changes) {
        if ((changed & flag) && !cfRaise(OnExtPhoneChanged, state)) return;
    }
    if ((changed & PHONESTATE_SPEAKERHOOKSWITCH) && !cfRaise(OnExtDevAuxChanged)) return;
    if (!(changed & PHONESTATE_HANDSETHOOKSWITCH) || !cfRaise(OnExtDevHandsetChanged)) return;
    if (!OnHookState) return;

    TMicSpeakerState state = msMicOffSpeakerOff;
    if (const int error = ExtDevHandSet.GetMicSpeakerState(state)) {
        cfLineEvent(TLineState::lsError, error);
        return;
    }
    const bool onHook = state == msMicOffSpeakerOff;
    if (std::exchange(FLastHookState, onHook) != onHook) cfRaise(OnHookState, onHook);
}

}  // namespace marvix
