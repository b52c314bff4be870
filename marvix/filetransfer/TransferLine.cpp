// The engine's side of the port: what goes out, what comes in, and the time-out.

#include <marvix/filetransfer/TransferEngine.h>

#include <algorithm>

namespace marvix {
namespace {

using namespace zmodem;

constexpr int TimeOutInterval = 6000;
constexpr int AllowedTimeOuts = 3;

constexpr WPARAM WakeTimer = 1;
constexpr int WakeInterval = 20;  // the smallest queue lasts 80 ms at the highest rate

constexpr int MaxPiece = 4096;

// Only a remote that keeps asking and never reads can make so much pile up.
constexpr std::size_t MaxUnsent = 8 * MaxSubpacket;

}  // namespace

void TransferEngine::TakeOverPort() {
    QXSerialPort& port = Port();
    if (!FSaved) FSaved = {port.OnReceiveData, port.MonitorReceiveData};
    port.OnReceiveData = [weak = weak_from_this()](TObject* sender, void* data, int size,
                                                   HWND& display) {
        if (const auto self = weak.lock()) self->cfOnReceiveData(sender, data, size, display);
    };
    port.MonitorReceiveData = true;
}

void TransferEngine::GiveBackPort(QXSerialPort& port) {
    if (!FSaved) return;
    port.MonitorReceiveData = FSaved->monitorReceiveData;
    port.OnReceiveData = std::move(FSaved->onReceiveData);
    FSaved.reset();
    FSkipRestOfBlock = true;
}

int TransferEngine::AskPort(const std::function<int()>& request) {
    int code = errors::Failed;
    CallOut([&] { code = request(); });
    return code;
}

void TransferEngine::Require(const std::function<int()>& request) {
    if (const int code = AskPort(request)) Fail(code);
}

// What the port has no room for waits in the session, so the thread is never held up.
void TransferEngine::Send(ByteView bytes) {
    if (FSession.unsent.size() > MaxUnsent) Fail(errors::PortSend);
    Append(FSession.unsent, bytes);
    SendQueued();
}

void TransferEngine::SendQueued() {
    Bytes& unsent = FSession.unsent;
    for (int size = 1; size > 0 && !unsent.empty();) {
        size = std::min({Port().OutFreeSpace(), MaxPiece, static_cast<int>(unsent.size())});
        // Also when that is nothing: a port that has closed has no room either, and must say so.
        Require([&] { return Port().SendData(unsent.data(), size); });
        unsent.erase(unsent.begin(), unsent.begin() + size);
    }
    FSession.lastFreeSpace = Port().OutFreeSpace();
    // The stream's time-out runs while the port holds it up, and only then.
    if (FInternalState == isWaitInterrupt && Port().TimerEnabled == unsent.empty()) {
        cfRestartTimer();
    }
    if (!unsent.empty() || FSession.lastFreeSpace < Port().MaxSendSize) WakeLater();
}

// No session will be left to send them later.
void TransferEngine::SendLastWords(ByteView bytes) {
    Require([&] { return Port().SendString(AsText(bytes)); });
}

void TransferEngine::DiscardQueues() {
    FSession.unsent.clear();
    FSkipRestOfBlock = true;
    Require([this] { return Port().FlushBuffers(true, true); });
}

void TransferEngine::WakeLater() {
    if (!SetTimer(FOwner.HiddenWindow, WakeTimer, WakeInterval)) Fail(errors::OutOfMemory);
}

void TransferEngine::Wake() {
    FWakePosted = false;
    KillTimer(FOwner.HiddenWindow, WakeTimer);
    if (!IsRunning()) return;
    Enter([this] {
        if (FCalledOutIn == FGeneration) return WakeLater();  // a handler pumps in mid-step
        // The remote cannot answer what is still on its way, however slow the line.
        if (Port().OutFreeSpace() > FSession.lastFreeSpace) cfRestartTimer();
        SendQueued();
        if (FInternalState == isWaitInterrupt) cfSendFileData();
    });
}

// While a file streams the port reads only when asked, and only the receiver's time-out runs;
// unless the port has no room for the stream, as when the receiver has stopped reading.
void TransferEngine::Await(TInternalState state) {
    FInternalState = state;
    FDetector.cfClearRxHeader();
    FCollector.cfClearRxBinBlock(FDetector.Format());
    Port().MonitorReceiveData = state != isWaitInterrupt;
    cfRestartTimer();
}

void TransferEngine::cfSendHexHeader(Header header) {
    FSession.lastHeader = HexHeader(header);
    Send(FSession.lastHeader);
}

void TransferEngine::cfSendBinHeader(Header header) {
    FSession.lastHeader = BinaryHeader(header);
    Send(FSession.lastHeader);
}

void TransferEngine::cfSendBinBlock(ByteView data, FrameEnd end) {
    const Bytes subpacket = Subpacket(data, end);
    // Its frame consists of it alone, and would be of no use repeated without it.
    if (end == ZCRCW) Append(FSession.lastHeader, subpacket);
    Send(subpacket);
}

// In mid-stream the old ZDATA would put what follows it at the wrong position.
void TransferEngine::cfRepeatLastHeader() {
    if (FInternalState != isWaitInterrupt) Send(FSession.lastHeader);
}

void TransferEngine::cfRestartTimer() {
    QXSerialPort& port = Port();
    if (FInternalState == isWaitInterrupt && FSession.unsent.empty()) {
        port.TimerEnabled = false;
        return;
    }
    port.OnTimer = [weak = weak_from_this()](TObject*) {
        if (const auto self = weak.lock()) self->Enter([&] { self->cfTimeOut(); });
    };
    port.TimerInterval = TimeOutInterval;
    port.TimerRestart();
}

void TransferEngine::cfTimeOut() {
    if (!IsRunning() || FOwner.IsDestroying()) return;
    if (++FSession.timeOuts > AllowedTimeOuts || FInternalState == isWaitEscapeData) {
        Fail(errors::TransferNoResponse);
    }
    if (FTransferState == zsSending) return SenderTimedOut();
    if (FInternalState != isWaitQInit) return RecoverReceiver();

    // Somebody only typed the command.
    WindUp(Port());
    FEnding = false;
    FTransferState = FListenMode ? zsListening : zsIdle;
}

void TransferEngine::cfOnReceiveData(TObject* sender, void* dataPtr, int dataSize,
                                     HWND& displayHandle) {
    displayHandle = 0;
    if (!FSaved || FOwner.IsDestroying()) return;
    // A sender that makes only noise where ZDATA is due must run into the time-out.
    if (IsRunning() && FInternalState != isWaitZData) cfRestartTimer();

    std::span block(static_cast<Byte*>(dataPtr), static_cast<std::size_t>(dataSize));
    const bool closing =
        std::exchange(FExpectClosing, false) && AsText(block).starts_with(OverAndOut);
    if (closing) block = block.subspan(OverAndOut.size());

    const unsigned generation = FGeneration;
    FSkipRestOfBlock = false;
    FSession.justAnnounced = false;
    Enter([&] {
        for (const Byte raw : block) {
            if (!FSkipRestOfBlock) TakeByte(raw);
        }
    });
    const bool protocolBlock = FGeneration != generation || IsRunning();
    if (!protocolBlock && !block.empty()) PassOn(sender, block, displayHandle, closing);
}

void TransferEngine::PassOn(TObject* sender, std::span<Byte> block, HWND& displayHandle,
                            bool shortened) {
    Raise(FSaved->onReceiveData, sender, block.data(), static_cast<int>(block.size()),
          displayHandle);
    if (!shortened) return;
    // The port would show the whole block.
    SendMessage(std::exchange(displayHandle, 0), EM_REPLACESEL, 0,
                reinterpret_cast<LPARAM>(block.data()));
}

void TransferEngine::TakeByte(Byte raw) {
    if (FInternalState == isWaitSession) return cfIsSessionHeader(raw);
    if (FAbortMatcher.Completes(raw)) Fail(errors::TransferAbortedByRemote);

    const LineByte byte = FUnescaper.Decode(raw);
    if (FInternalState == isWaitFileName || FInternalState == isWaitBinBlock ||
        FInternalState == isWaitEscapeData) {
        return cfReceiveFileData(byte);
    }
    const Verdict verdict = FDetector.cfIsFramHeader(byte);
    if (verdict == Verdict::Good) Dispatch(FDetector.Last());
    if (verdict == Verdict::Bad) cfBadCRC();
}

void TransferEngine::Dispatch(Header header) {
    if (header.type == ZNAK) return cfRepeatLastHeader();
    FTransferState == zsSending ? SenderHears(header) : ReceiverHears(header);
}

void TransferEngine::cfIsZFIN() {
    if (FTransferState == zsSending) {
        SendLastWords(AsBytes(OverAndOut));
    } else {
        SendLastWords(HexHeader({ZFIN}));
        FExpectClosing = true;
    }
    EndNormally();
}

void TransferEngine::cfBadCRC() {
    if (++FBadPackets > FOptions.MaxRetries) Fail(errors::TransferRetriesExceeded);
    ReportFile(tsFileReceiveBadPacket);
    // Nothing may go missing from a stream. If the receiver wants something, it will ask again.
    if (FInternalState == isWaitInterrupt) return;
    DiscardQueues();
    FTransferState == zsSending ? RecoverSender() : RecoverReceiver();
}

}  // namespace marvix
