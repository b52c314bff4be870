// The component's life, and the opening and closing of its line.

#include <marvix/phone/UnitQXPhone.h>
#include <marvix/platform/classes/Palette.h>

namespace marvix {

using enum TLineInitializationStage;
using enum TLineState;

namespace {

constexpr TErrorMap StartCodes{
    errors::TapiInitialize,
    {{LINEERR_NOMEM, errors::OutOfMemory}, {PHONEERR_NOMEM, errors::OutOfMemory}}};

constexpr TErrorMap OpenCodes{errors::LineSetup,
                              {{LINEERR_ALLOCATED, errors::LineAllocated},
                               {LINEERR_INUSE, errors::LineAllocated},
                               {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                               {LINEERR_BADDEVICEID, errors::BadLineDevice},
                               {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported},
                               {LINEERR_NOMEM, errors::OutOfMemory}}};

// Param1 of OnLineState
constexpr int Opened = -1;
constexpr int Lost = 0;
constexpr int Closed = 1;

std::uintptr_t Instance(TCallBackLink& link) {
    return reinterpret_cast<std::uintptr_t>(&link);
}

}  // namespace

void UnitQXPhone::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXPhone>()});
}

QXPhone::QXPhone(TComponent* owner) : TCMP_ComponentVCL(owner) {
    FTimer.OnTimer = [this](TObject* sender) { cfTimeOut(sender); };
    cfLinkCallbacks();
}

QXPhone::~QXPhone() {
    BeforeDestruction();
    if (FInitStage != lsIdle) {
        cfModemClose();
        lineShutdown(FLineApp);
        phoneShutdown(FPhoneApp);
    }
    cfUnlinkCallbacks();
}

bool QXPhone::cfGetIsActive() const {
    return FInitStage == lsLineOpened;
}

int QXPhone::cfGetNumberOfLines() {
    const int error = cfLineInitialize();
    if (!error) return static_cast<int>(FNumLineDevs);
    cfLineEvent(lsError, error);
    return 0;
}

int QXPhone::cfLineInitialize() {
    if (FInitStage != lsIdle) return 0;
    const TapiResult lines = lineInitializeExW(FLineApp, gfLineCallBackLinkFunction, FNumLineDevs);
    if (lines) return StartCodes(lines);
    if (const TapiResult phones = phoneInitializeExW(FPhoneApp, gfPhoneCallBackLinkFunction)) {
        lineShutdown(FLineApp);
        return StartCodes(phones);
    }
    FInitStage = lsInitialized;
    return 0;
}

int QXPhone::LineActive(int lineID, bool active) {
    if (lineID == FLineID ? active == IsActive : !active) return 0;

    const auto life = WatchLifetime();
    const auto hourGlass = ShowHourGlass();
    if (const int error = cfModemClose(); error || !active) return error;
    if (life.expired()) return errors::Failed;
    if (IsActive) return lineID == FLineID ? 0 : errors::AlreadyInProgress;  // a handler's doing
    FLineID = lineID;
    return cfModemOpen();
}

int QXPhone::LineReactivate(bool silent) {
    if (cfCallsAnyCallInProgress()) return errors::CallInProgress;
    if (!FReplies.empty()) return errors::RequestInProgress;

    const auto life = WatchLifetime();
    int result = 0;
    {
        FReactivating = silent;
        const Finally speakAgain([&] {
            if (!life.expired()) FReactivating = false;
        });
        result = LineActive(FLineID, false);
        if (result == 0 && !life.expired()) result = LineActive(FLineID, true);
    }
    if (!life.expired() && !IsActive) cfLineEvent(lsDeactivated, Lost);
    return result;
}

int QXPhone::cfModemOpen() {
    if (const int error = cfLineInitialize()) return error;
    if (FNumLineDevs == 0) return errors::NoLineDevice;

    // The query pumps, so a handler may have its own way with the line first.
    const auto life = WatchLifetime();
    const int lineID = FLineID;
    TLineCaps caps;
    if (const int error = GetLineCaps(lineID, caps)) return error;
    if (life.expired()) return errors::Failed;
    if (FLineID != lineID) return errors::AlreadyInProgress;
    if (IsActive) return 0;

    cfApplyModemSettings();
    const DWORD mediaModes =
        MediaMode == TMediaMode::mmVoice
            ? FOwnLine.MediaModes
            : LINEMEDIAMODE_DATAMODEM | (FOwnLine.MediaModes & LINEMEDIAMODE_UNKNOWN);
    const bool owner = LinePrivilege == TLinePrivilege::lpOwner;
    const DWORD privileges = LINECALLPRIVILEGE_MONITOR | (owner ? LINECALLPRIVILEGE_OWNER : 0);
    const TapiResult opened =
        lineOpen(FLineApp, FLineID, FLine, Instance(FLineLink), privileges, mediaModes);
    if (opened) return OpenCodes(opened);

    FCurrentMediaMode = MediaMode;
    FCurrentLinePrivilege = LinePrivilege;
    FInitStage = lsLineOpened;
    if (lineSetStatusMessages(FLine, LINEDEVSTATE_RINGING)) {
        cfModemClose();
        return errors::LineSetup;
    }
    if (FOwnLine.PhoneID >= 0) cfOpenPhone();
    if (!FReactivating) cfLineEvent(lsActivated, Opened);
    return 0;
}

void QXPhone::cfOpenPhone() {
    const bool owner = LinePrivilege == TLinePrivilege::lpOwner;
    const DWORD privilege = owner ? PHONEPRIVILEGE_OWNER : PHONEPRIVILEGE_MONITOR;
    const DWORD states = PHONESTATE_HANDSETHOOKSWITCH | PHONESTATE_SPEAKERHOOKSWITCH |
                         PHONESTATE_DISPLAY | PHONESTATE_LAMP | PHONESTATE_RINGMODE |
                         PHONESTATE_RINGVOLUME;
    if (phoneOpen(FPhoneApp, FOwnLine.PhoneID, FPhone, Instance(FPhoneLink), privilege) ||
        phoneSetStatusMessages(FPhone, states)) {
        FOwnLine.PhoneID = NoDeviceID;  // the line is of use without it
        return;
    }
    ExtDevHandSet.QXUpdate();
    ExtDevAux.QXUpdate();
}

int QXPhone::cfModemClose() {
    if (!IsActive) return 0;

    for (const TCalls& entry : std::vector(FCalls)) {
        const HCALL call = entry.CallHandle;
        if (!cfCallsIsLive(call)) continue;
        FCurrentCall = call;
        if (!cfBeforeDisconnect(call) || !IsActive) return 0;
        // The call has been told that it ends, so its data path goes now, even if the line then
        // fails to close.
        cfCloseCommHandle(call);
    }

    if (FPhone) phoneClose(std::exchange(FPhone, 0));
    const int result = lineClose(FLine) ? errors::LineClose : 0;
    if (result == 0) cfLineClosed();
    if (!FReactivating) cfLineEvent(lsDeactivated, Closed);
    return result;
}

void QXPhone::cfLineClosed() {
    FInitStage = lsInitialized;
    // No reply will come any more. The calls stay until each has been reported idle.
    FReplies.clear();
    cfConsultsClearAbandoned();
    for (const TCommHandle& modem : std::exchange(FCommHandles, {})) CloseHandle(modem.FCommHandle);
}

bool QXPhone::IsCallConnected(int callHandle) const {
    using enum TCallState;
    return Set{csConnected, csOnHold, csUnhold, csInConference, csRemovedFromConference}.Has(
        cfCallsGetState(callHandle));
}

int QXPhone::GetCallState(int index, TCallState& callState) const {
    if (index < 0 || index >= std::ssize(FCalls)) return errors::InvalidArgument;
    callState = FCalls[index].CallState;
    return 0;
}

int QXPhone::GetCallHandle(int index, int& callHandle) const {
    if (index < 0 || index >= std::ssize(FCalls)) return errors::InvalidArgument;
    callHandle = static_cast<int>(FCalls[index].CallHandle);
    return 0;
}

bool QXPhone::cfLineEvent(TLineState state, int param1) {
    return IsDestroying() || cfRaise(OnLineState, state, param1);
}

bool QXPhone::cfCallEvent(HCALL call, TCallState state, int param1, int param2) {
    return IsDestroying() || cfRaise(OnCallState, state, param1, param2, call);
}

bool QXPhone::cfCallError(HCALL call, int code) {
    FCurrentCall = call;
    return cfCallEvent(call, TCallState::csError, code);
}

bool QXPhone::cfConsultEvent(HCALL consultCall, HCALL primaryCall, TConsultCallState state,
                             int param1) {
    return IsDestroying() || cfRaise(OnConsultCallState, state, param1, consultCall, primaryCall);
}

bool QXPhone::cfBeforeDisconnect(HCALL call) {
    // A handler that ends the call itself must not be told again, and again.
    if (IsDestroying() || std::ranges::count(FBeingWarned, call)) return true;
    FBeingWarned.push_back(call);
    const Finally done([this, life = WatchLifetime()] {
        if (!life.expired()) FBeingWarned.pop_back();
    });
    return cfRaise(OnBeforeDisconnect, call);
}

}  // namespace marvix
