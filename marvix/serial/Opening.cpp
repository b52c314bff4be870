/*
 * Opens, sets up and closes a port that is either a COM port or a phone call. A COM port is ready
 * when Open returns, whereas a call is only requested there and completed by cfPhoneAnswered, with
 * FOpenParam marking the wait in between. Both ways go through cfInitializeCommPort and then
 * cfBecomeOpen, which starts the polling. cfRelease undoes any stage of this and can be repeated.
 */
#include <marvix/phone/UnitQXPhone.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <iterator>

namespace marvix {

// Exactly enough for COM16: 7 characters of prefix, two digits and the closing zero.
char pcComName[10] = R"(\\.\COM)";

namespace {

using enum TPortState;

// Indexed by TBaudRate, so the order must match: br115200 is 12, which gives 115200.
constexpr int BaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                             19200, 38400, 56000, 57600, 115200, 128000, 256000};

bool ApplySettings(CommHandle handle, const TManualSettings& settings) {
    DCB state;
    const auto rate = static_cast<std::size_t>(settings.BaudRate);
    // A negative value turns into a huge index and is refused as well. Reading the state first
    // lets the fields not set below keep their values.
    if (rate >= std::size(BaudRates) || GetCommState(handle, state) != ERROR_SUCCESS) return false;

    state.BaudRate = BaudRates[rate];
    // db5Bits is 0 and db8Bits is 3, which give 5 and 8.
    state.ByteSize = static_cast<int>(settings.DataBits) + 5;
    state.StopBits = static_cast<CommStopBits>(settings.StopBits);
    state.Parity = static_cast<CommParity>(settings.Parity);
    state.fParity = settings.Parity != TParity::ptNone;
    if (settings.HardwareFlow == THwFlowControl::hfNoneRTSOn) {
        state.fRtsControl = RtsControl::RTS_CONTROL_ENABLE;
    } else if (settings.HardwareFlow == THwFlowControl::hfRTSCTS) {
        state.fOutxCtsFlow = true;
        state.fRtsControl = RtsControl::RTS_CONTROL_HANDSHAKE;
    }
    if (settings.SoftwareFlow == TSwFlowControl::sfXONXOFF) state.fOutX = state.fInX = true;
    return SetCommState(handle, state) == ERROR_SUCCESS;
}

}  // namespace

int QXSerialPort::Open(int param) {
    if (FIsOpened) return errors::PortAlreadyOpen;
    // Drops an earlier request that the phone has not answered yet.
    cfRelease();
    FAwaitingFirstData = true;
    return FLinkedTo ? cfOpenCall(param) : cfOpenComPort(param);
}

int QXSerialPort::cfOpenCall(int param) {
    if (!FLinkedTo->IsConnected) return errors::CallDisconnected;
    if (const int code = FLinkedTo->GetCommHandle(FPortHandle)) return code;
    FLinkedCall = FLinkedTo->cfGetCallHandle();

    // Set before the message goes out, because SendMessage runs the receiver first and an answer
    // without a parameter is ignored.
    FOpenParam = param;
    const bool fixedFaxRate = ClassName() == "QXI";
    const auto code = static_cast<int>(SendMessage(FLinkedTo->WindowHandle, WM_QXPHONE_PASSTHROUGH,
                                                   fixedFaxRate, LPARAM(WindowHandle)));
    if (code != 0) cfRelease();
    return code;
}

void QXSerialPort::cfPhoneAnswered() {
    if (!FOpenParam) return;
    // Emptying it makes a second answer do nothing.
    const int param = *std::exchange(FOpenParam, std::nullopt);
    if (const int code = cfInitializeCommPort()) {
        cfRelease();
        return cfPortState(psError, code);
    }

    // The handler of psError may destroy the port, so its lifetime is checked before psOpened is
    // announced.
    const auto life = WatchLifetime();
    if (const int code = cfBecomeOpen()) cfPortState(psError, code);
    if (!life.expired()) cfPortState(psOpened, param);
}

int QXSerialPort::cfOpenComPort(int param) {
    const AnsiString name =
        AnsiString(ComPortPrefix) + std::to_string(static_cast<int>(ManualSettings.Port) + 1);
    pcComName[name.copy(pcComName, sizeof pcComName - 1)] = '\0';
    FPortHandle = CreateFileA(name);
    if (!FPortHandle) return errors::BadPortNumber;
    // Only a handle created here is closed by cfRelease; that of a call is borrowed from the
    // phone.
    FOwnsHandle = true;

    if (const int code =
            ApplySettings(FPortHandle, ManualSettings) ? cfInitializeCommPort() : errors::Failed) {
        cfRelease();
        return code;
    }
    const int code = cfBecomeOpen();
    cfPortState(psOpened, param);
    return code;
}

int QXSerialPort::cfInitializeCommPort() {
    // A read ends when 5 ms pass between two bytes or after 400 ms in all, so a few bytes need not
    // wait for a full block.
    constexpr COMMTIMEOUTS Timeouts{.ReadIntervalTimeout = 5ms, .ReadTotalTimeoutConstant = 400ms};
    FReadBlock.resize(static_cast<std::size_t>(FMaxReceiveSize));
    FReadIdle = true;
    FLineErrorsTolerated = false;
    // The event wait has to stay outstanding, so here ERROR_IO_PENDING is the success.
    const bool ready =
        SetupComm(FPortHandle, static_cast<std::size_t>(FMaxSendSize)) == ERROR_SUCCESS &&
        SetCommTimeouts(FPortHandle, Timeouts) == ERROR_SUCCESS &&
        WaitCommEvent(FPortHandle, FLineEvent) == ERROR_IO_PENDING;
    return ready ? 0 : errors::PortSetup;
}

int QXSerialPort::cfBecomeOpen() {
    // Set first, since cfWake posts nothing for a port that is not open.
    FIsOpened = true;
    cfWake();
    return FMonitorReceiveData ? cfUpdateTick(FMonitorReceiveData) : 0;
}

void QXSerialPort::cfRelease() {
    FRead.Cancel();
    FLineEvent.Cancel();
    FOpenParam.reset();
    if (std::exchange(FOwnsHandle, false)) {
        // Draining needs the handle, so it comes before closing. The exchange keeps a second
        // release from doing either again.
        cfDrain();
        CloseHandle(FPortHandle);
    }
    FPortHandle = 0;
}

void QXSerialPort::Close() {
    const bool wasOpen = std::exchange(FIsOpened, false);
    cfRelease();
    // An open that was never completed ends without psClosed. The event comes last because its
    // handler may destroy the port.
    if (wasOpen) cfPortState(psClosed, 0);
}

int QXSerialPort::cfCloseWith(int code) {
    Close();
    return code;
}

bool QXSerialPort::cfCallHasEnded() const {
    return FLinkedTo && !FLinkedTo->IsCallConnected(FLinkedCall);
}

int QXSerialPort::cfCheckPortState() {
    if (!FIsOpened) return errors::PortNotOpen;
    // More than a query: when the call has ended, this closes the port.
    return cfCallHasEnded() ? cfCloseWith(errors::PortCallClosed) : 0;
}

}  // namespace marvix
