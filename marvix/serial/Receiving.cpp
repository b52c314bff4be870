// The poll, and the reading that it shares with WaitResponse.
//
// The tick alone would deliver late, and a poll that waited for data would freeze the thread. So a
// read is kept outstanding, and its end wakes the poll with a message.

#include <marvix/serial/UnitQXSerialPort.h>

namespace marvix {

using enum TPortState;

void QXSerialPort::cfOnInternalTimerEvent() {
    cfPoll(false);
}

bool QXSerialPort::cfHasReceiver() const {
    return FIsOpened && (OnReceiveData || BufferIn.Enabled) && !IsDestroying();
}

bool QXSerialPort::cfHasLineEvent() const {
    return !FLineEvent.IsPending() && !FLineErrorsTolerated;
}

bool QXSerialPort::cfReadAwaitsUs() const {
    return !FRead.IsPending() || cfHasLineEvent();
}

void QXSerialPort::cfWake() {
    if (FWakePosted || FInPoll || !cfIsMonitoring()) return;
    cfUpdateTick(FMonitorReceiveData);
    if (cfHasReceiver() && cfReadAwaitsUs()) {
        FWakePosted = PostMessage(HiddenWindow, WM_QXPORT_WAKE, 0, 0);
    }
}

void QXSerialPort::cfPoll(bool forced) {
    if (FInPoll) return;
    const auto life = WatchLifetime();
    FInPoll = true;
    const Finally leave([&] {
        if (life.expired()) return;
        FInPoll = false;
        cfWake();
    });

    if (cfIsTiming() && Clock::now() >= FDeadline) {
        cfMoveDeadline();
        return Raise(FOnTimer, this);
    }
    if (!(FMonitorReceiveData || forced) || !cfHasReceiver()) return;

    Bytes data;
    const int code = cfReadData(data, forced);
    if (code == 0) return cfDeliver(std::move(data));
    if (!life.expired()) cfPortState(psError, code);
}

// Every failure leaves the port closed. `eager` fetches what has arrived by now, too.
int QXSerialPort::cfReadData(Bytes& data, bool eager) {
    if (FIsOpened && !FReadIdle && FRead.Transferred() > 0 && cfCallHasEnded()) {
        return cfTakeBlock(data);  // the other party's last words
    }
    if (const int code = cfCheckPortState()) return code;

    if (eager) {
        Sleep(Duration::zero());
        // A read that ended empty while nobody looked must not hide what came after it.
        if (FRead.Result() == ERROR_SUCCESS && FRead.Transferred() == 0) FReadIdle = true;
    }
    if (std::exchange(FReadIdle, false)) ReadFile(FPortHandle, FReadBlock, FRead);
    if (eager && FRead.Transferred() > 0) WaitUntil([this] { return cfReadAwaitsUs(); }, 60ms);

    if (cfHasLineEvent() && FLineEvent.Result() == ERROR_SUCCESS) return cfJudgeLineErrors();
    switch (FRead.Result()) {
        case ERROR_IO_PENDING: return 0;
        case ERROR_SUCCESS: return cfTakeBlock(data);
        case ERROR_OPERATION_ABORTED: FReadIdle = true; return 0;
        case ERROR_INVALID_HANDLE: return cfCloseWith(errors::PortClosedAbruptly);
        default: return cfCloseWith(errors::PortRead);
    }
}

int QXSerialPort::cfTakeBlock(Bytes& data) {
    FRead.Cancel();
    FReadIdle = true;
    FAwaitingFirstData = false;
    Append(data, ByteView(FReadBlock).first(FRead.Transferred()));
    // Only now, so that the rest of a tolerated burst of errors is tolerated too.
    if (std::exchange(FLineErrorsTolerated, false)) WaitCommEvent(FPortHandle, FLineEvent);
    return 0;
}

// A port that opens in the middle of a character sees errors, and a break is a signal.
int QXSerialPort::cfJudgeLineErrors() {
    if (!FAwaitingFirstData && (FLineEvent.LineErrors() & CE_BREAK) == 0) {
        return cfCloseWith(errors::PortLineError);
    }
    FAwaitingFirstData = false;
    FLineErrorsTolerated = true;
    return 0;
}

// The handler gets a block of its own, which stays good whatever it does to the port.
void QXSerialPort::cfDeliver(Bytes data) {
    if (data.empty()) return;
    const auto size = static_cast<int>(data.size());
    if (BufferIn.Enabled) BufferIn.AppendData(data.data(), size);
    data.insert(data.end(), 2, 0);

    const auto life = WatchLifetime();
    try {
        HWND display = 0;
        Raise(OnReceiveData, this, data.data(), size, display);
        SendMessage(display, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(data.data()));
    } catch (...) {
        if (!life.expired()) Close();
        if (!life.expired()) cfPortState(psError, errors::Failed);
    }
}

}  // namespace marvix
