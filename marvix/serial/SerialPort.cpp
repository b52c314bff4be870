// The component, its properties and its tick.

#include <marvix/phone/UnitQXPhone.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/serial/UnitQXSerialPort.h>

namespace marvix {

QXSerialPort::QXSerialPort(TComponent* owner) : TCMP_ComponentVCL(owner) {
    FTimer.Interval = 50;
    FTimer.OnTimer = [this](TObject*) { cfOnInternalTimerEvent(); };
}

QXSerialPort::~QXSerialPort() {
    BeforeDestruction();
    Close();
}

void UnitQXSerialPort::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXSerialPort>()});
}

void QXSerialPort::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    switch (message.Msg) {
        case WM_QXPHONE_PASSTHROUGH: return cfPhoneAnswered();
        case WM_QXPORT_POLL: return cfPoll(true);
        case WM_QXPORT_WAKE: FWakePosted = false; return cfPoll(false);
        default:
            message.Result =
                DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
    }
}

void QXSerialPort::Notification(TComponent* component, TOperation operation) {
    TCMP_ComponentVCL::Notification(component, operation);
    if (operation == TOperation::opRemove && !IsDestroying() && component == FLinkedTo) {
        FLinkedTo = nullptr;
    }
}

void QXSerialPort::cfPortState(TPortState state, int param) {
    if (!IsDestroying()) Raise(OnPortState, this, state, param);
}

void QXSerialPort::cfSetLinkedTo(QXPhone* phone) {
    FLinkedTo = phone;
    if (phone) phone->FreeNotification(this);
}

bool QXSerialPort::cfAcceptsSize(int size) {
    if (FIsOpened) {
        cfPortState(TPortState::psError, errors::PortSizeWhileOpen);
        return false;
    }
    if (size >= 1 && size <= 8192) return true;
    ShowMessage("Value must be between 1 and 8192.");
    return false;
}

void QXSerialPort::cfSetMaxReceiveSize(int size) {
    if (cfAcceptsSize(size)) FMaxReceiveSize = size;
}

void QXSerialPort::cfSetMaxSendSize(int size) {
    if (cfAcceptsSize(size)) FMaxSendSize = size;
}

bool QXSerialPort::cfIsTiming() const {
    return FTimerEnabled && FTimerInterval > 0 && FOnTimer && !IsDestroying();
}

bool QXSerialPort::cfIsMonitoring() const {
    return FMonitorReceiveData && FIsOpened && !IsDestroying();
}

// `setting` is the property that wants the tick; it is switched off when there is none to be had.
int QXSerialPort::cfUpdateTick(bool& setting) {
    // Reads wake the poll by themselves. The tick is for what nothing announces: the end of a call,
    // and a receiver that has been put in place.
    const bool watching = cfIsMonitoring() && (FLinkedTo || !cfHasReceiver());
    const int code = FTimer.SetEnabled(cfIsTiming() || watching);
    if (code != 0) setting = false;
    return code;
}

void QXSerialPort::cfSetMonitorReceiveData(bool monitor) {
    if (std::exchange(FMonitorReceiveData, monitor) == monitor || cfGetDM()) return;
    cfUpdateTick(FMonitorReceiveData);
    cfWake();
}

void QXSerialPort::cfSetTimeEnabled(bool enabled) {
    if (std::exchange(FTimerEnabled, enabled) == enabled || cfGetDM()) return;
    cfMoveDeadline();
    cfUpdateTick(FTimerEnabled);
}

void QXSerialPort::cfSetTimeOutInterval(int interval) {
    FTimerInterval = interval;
    cfMoveDeadline();
    if (!cfGetDM()) cfUpdateTick(FTimerEnabled);
}

void QXSerialPort::SetOnTimer(TNotifyEvent handler) {
    FOnTimer = std::move(handler);
    if (!cfGetDM()) cfUpdateTick(FTimerEnabled);
}

void QXSerialPort::cfMoveDeadline() {
    FDeadline = DeadlineAfter(Milliseconds(FTimerInterval));
}

void QXSerialPort::TimerRestart() {
    cfMoveDeadline();
    cfSetTimeEnabled(true);
}

}  // namespace marvix
