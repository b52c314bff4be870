#pragma once

#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/comm/Comm.h>
#include <marvix/serial/BufferIn.h>
#include <marvix/serial/InternalTimer.h>
#include <marvix/serial/ManualSettings.h>

#include <vector>

namespace marvix {

class QXPhone;

/// Sent to a port's WindowHandle, it makes the port read once, even with MonitorReceiveData off.
/// If data has come, OnReceiveData has run when SendMessage returns; if none, no time has passed.
inline constexpr UINT WM_QXPORT_POLL = WM_USER + 552;

enum class TPortState { psOpened, psClosed, psError };
enum class TWaitResult { wrTimeOut, wrDelimiterFound, wrMaxSizeReached };

/// `param1` is the `param` of Open for psOpened, 0 for psClosed and the error code for psError.
using TPortStateEvent = std::function<void(TObject* sender, TPortState portState, int param1)>;

/// The data is valid during the call, and two zero bytes follow it. A handler that sets
/// `displayHandle` to an edit control's window has the text sent there with EM_REPLACESEL.
using TReceiveDataEvent =
    std::function<void(TObject* sender, void* dataPtr, int dataSize, HWND& displayHandle)>;

/// An answer that WaitResponse looks for.
struct TResponse {
    int ID = 0;
    int MaxSize = 0;
    AnsiString Delimiter;
    bool CaseSensitive = false;
    bool Enabled = true;
};

/// The device name of the COM port that was opened last.
extern char pcComName[10];

/// A byte channel to a modem: a COM port, or the data modem of a linked phone's call.
///
/// Sending, flushing and waiting answer 508 while the port is closed. When the linked call has
/// ended they close the port and answer 500. A failure that nobody asked about, because the port
/// found it while reading, is reported as psClosed and then psError.
class QXSerialPort : public TCMP_ComponentVCL {
    using Self = QXSerialPort;

public:
    explicit QXSerialPort(TComponent* owner = nullptr);
    ~QXSerialPort() override;

    /// The phone whose call Open uses; null for a COM port. Cleared when the phone is destroyed.
    Property<QXPhone*> LinkedTo = Accessors<&Self::FLinkedTo, &Self::cfSetLinkedTo>(this);
    TManualSettings ManualSettings{this};
    TBufferIn BufferIn{this};

    /// The largest block that is read, and the size of the output queue: 1 to 8192, at first 1024.
    /// Writing them while the port is open raises psError with 510.
    Property<int> MaxReceiveSize =
        Accessors<&Self::FMaxReceiveSize, &Self::cfSetMaxReceiveSize>(this);
    Property<int> MaxSendSize = Accessors<&Self::FMaxSendSize, &Self::cfSetMaxSendSize>(this);

    /// While it is off, data waits for WM_QXPORT_POLL or WaitResponse. Nothing is read either while
    /// there is neither an OnReceiveData nor an enabled BufferIn to take it.
    Property<bool> MonitorReceiveData =
        Accessors<&Self::FMonitorReceiveData, &Self::cfSetMonitorReceiveData>(this);

    /// A time-out for the port's user: OnTimer comes every TimerInterval milliseconds, to the next
    /// 50, whether the port is open or not. Enabling it or setting the interval starts it afresh.
    Property<bool> TimerEnabled = Accessors<&Self::FTimerEnabled, &Self::cfSetTimeEnabled>(this);
    Property<int> TimerInterval =
        Accessors<&Self::FTimerInterval, &Self::cfSetTimeOutInterval>(this);

    ReadOnly<bool> IsOpened = Getter<&Self::FIsOpened>(this);
    const HWND WindowHandle = HiddenWindow;

    /// While OnTimer or OnReceiveData runs, neither comes again, even if the handler pumps.
    Property<TNotifyEvent> OnTimer = Accessors<&Self::FOnTimer, &Self::SetOnTimer>(this);
    TPortStateEvent OnPortState;
    /// A block ends when it is full, after 5 ms of silence, or after 400 ms. An exception of the
    /// handler closes the port with -1.
    TReceiveDataEvent OnReceiveData;

    /// A COM port is open on return; 503 when it is missing or in use. A call's port opens later,
    /// once the phone has handed the modem over; 161 without a connected call. Either way psOpened
    /// brings `param` back. 509 when the port is open already.
    [[nodiscard]] int Open(int param);

    /// Also calls off an opening that still waits for the phone. A COM port first lets its output
    /// queue drain, for as long as that makes progress.
    void Close();

    /// Enables the time-out, a full interval from now.
    void TimerRestart();

    /// Returns when the bytes are in the output queue, so at once for up to OutFreeSpace of them.
    /// Beyond that it waits, without pumping; after 10 s without progress, or 110 s in all, it
    /// gives up with 506 and the port stays open. A device that fails closes the port, with -1.
    [[nodiscard]] int SendData(const void* data, int size);
    [[nodiscard]] int SendString(std::string_view text);
    /// As UTF-16LE.
    [[nodiscard]] int SendUNICODEString(const WideString& text);

    /// `input` discards what has not been delivered, and empties BufferIn. `output` discards what
    /// was sent but is still queued; all has left once OutFreeSpace equals MaxSendSize.
    [[nodiscard]] int FlushBuffers(bool input, bool output);

    /// The room in the output queue; 0 while the port is closed. To wait for more, call
    /// Application.HandleMessage, which returns when the queue has moved.
    [[nodiscard]] int OutFreeSpace() const;

    /// A response ends with its delimiter, or after `maxSize` bytes. It replaces one with the same
    /// `id`. -10 when `maxSize` is 0 or cannot hold the delimiter.
    [[nodiscard]] int AddResponse(int id, int maxSize, const AnsiString& delimiter,
                                  bool caseSensitive);
    void DeleteResponse(int id);
    void DisableResponse(int id);
    void EnableResponse(int id);

    /// Collects text, pumping messages, until an enabled response is complete: the one that ends
    /// first, or of those the one added first. Running out of `timeOut` milliseconds is no error.
    /// Meanwhile data is delivered as usual, but OnTimer waits.
    ///
    /// 512 without an enabled response, -10 for a `timeOut` of 0, 513 inside another wait, and 514
    /// after AbortWaitResponse.
    [[nodiscard]] int WaitResponse(AnsiString& response, int& responseID, int timeOut,
                                   TWaitResult& waitResult);
    void AbortWaitResponse() { FAbortWait = true; }

protected:
    void cfWndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Properties and the tick: SerialPort.cpp
    void cfSetLinkedTo(QXPhone* phone);
    void cfSetMaxReceiveSize(int size);
    void cfSetMaxSendSize(int size);
    bool cfAcceptsSize(int size);
    void cfSetMonitorReceiveData(bool monitor);
    void cfSetTimeEnabled(bool enabled);
    void cfSetTimeOutInterval(int interval);
    void SetOnTimer(TNotifyEvent handler);
    [[nodiscard]] bool cfIsTiming() const;
    [[nodiscard]] bool cfIsMonitoring() const;
    int cfUpdateTick(bool& setting);
    void cfMoveDeadline();
    void cfPortState(TPortState state, int param);

    // Opening.cpp
    int cfOpenCall(int param);
    int cfOpenComPort(int param);
    void cfPhoneAnswered();
    int cfInitializeCommPort();
    int cfBecomeOpen();
    void cfRelease();
    int cfCloseWith(int code);
    [[nodiscard]] bool cfCallHasEnded() const;
    int cfCheckPortState();

    // Receiving.cpp
    void cfOnInternalTimerEvent();
    void cfPoll(bool forced);
    [[nodiscard]] bool cfHasReceiver() const;
    [[nodiscard]] bool cfHasLineEvent() const;
    [[nodiscard]] bool cfReadAwaitsUs() const;
    void cfWake();
    int cfReadData(Bytes& data, bool eager);
    int cfTakeBlock(Bytes& data);
    int cfJudgeLineErrors();
    void cfDeliver(Bytes data);

    // Sending.cpp
    void cfDrain() const;

    // Responses.cpp
    int cfCollectResponse(AnsiString& response, int& responseID, TimePoint deadline,
                          TWaitResult& waitResult);

    static constexpr UINT WM_QXPORT_WAKE = WM_USER + 553;

    QXPhone* FLinkedTo = nullptr;
    int FMaxReceiveSize = 1024;
    int FMaxSendSize = 1024;
    bool FMonitorReceiveData = true;
    bool FTimerEnabled = false;
    int FTimerInterval = 0;
    TNotifyEvent FOnTimer;
    TimePoint FDeadline;
    TInternalTimer FTimer;

    bool FIsOpened = false;
    CommHandle FPortHandle = 0;
    bool FOwnsHandle = false;
    int FLinkedCall = 0;
    std::optional<int> FOpenParam;  // while the phone's answer is awaited

    Bytes FReadBlock;
    Overlapped FRead{[this] { cfWake(); }};
    Overlapped FLineEvent{[this] { cfWake(); }};
    bool FReadIdle = true;
    bool FAwaitingFirstData = false;
    bool FLineErrorsTolerated = false;  // and no wait for more is outstanding
    bool FInPoll = false;
    bool FWakePosted = false;

    std::vector<TResponse> FResponses;
    bool FWaitBusy = false;
    bool FAbortWait = false;
};

namespace UnitQXSerialPort {
void Register();
}

}  // namespace marvix
