// How sessions begin and end, and what the application hears of them.

#include <marvix/filetransfer/TransferEngine.h>

#include <algorithm>
#include <climits>

namespace marvix {
namespace {

constexpr int MinPortQueue = 2048;

// 100 is kept for the report that a file is complete.
int Percentage(std::int64_t bytes, int total) {
    // The product is 64 bits wide, as an int would overflow from about 21 MB on. 1500 of 2000
    // bytes gives 75, all 2000 give 99, and an empty or unknown total gives 0.
    return total > 0 ? static_cast<int>(std::min<std::int64_t>(bytes * 100 / total, 99)) : 0;
}

}  // namespace

// Entry points run their steps through here, because Overtaken has to be caught somewhere. The
// extra reference matters when a handler deletes the component: the engine must outlast the
// unwinding.
void TransferEngine::Enter(const std::function<void()>& step) {
    const auto keepAlive = shared_from_this();
    try {
        step();
    } catch (const Overtaken&) {
        // Whoever ended the session has reported that.
    }
}

// A handler's exception must not leave a step half done, with no time-out to follow.
void TransferEngine::CallOut(const std::function<void()>& call) {
    const unsigned generation = FGeneration;
    // Wake compares this with FGeneration to notice that a handler is pumping messages in
    // mid-step, and then puts itself off.
    const ScopedValue calledOut(FCalledOutIn, generation);
    try {
        call();
    } catch (...) {
        Application.HandleException(nullptr);
    }
    if (FGeneration != generation) throw Overtaken{};
}

void TransferEngine::Fail(int code) {
    cfTransferStop(code);
    throw Overtaken{};
}

// Stays true during the last events of a session, when IsRunning is already false. A handler of
// those events therefore cannot start a new transfer over the one that is ending.
bool TransferEngine::InSession() const {
    return FTransferState == zsSending || FTransferState == zsReceiving;
}

int TransferEngine::CheckPortSizes() const {
    const bool enough = Port().MaxReceiveSize >= MinPortQueue && Port().MaxSendSize >= MinPortQueue;
    return enough ? 0 : errors::TransferPortSettings;
}

int TransferEngine::StartSending(const WideString& fileNames) {
    if (!FOptions.FLinkedTo) return errors::TransferNotLinked;
    if (!Port().IsOpened) return errors::PortNotOpen;
    if (const int code = CheckPortSizes()) return code;
    if (InSession()) return errors::TransferInProgress;
    TakeOverPort();
    FBadPackets = 0;

    TDynamicFileList files;
    int total = 0;
    if (const int code = ListFiles(fileNames, files, total)) {
        // Like any stop: while listening, it also clears the totals and the port's queues.
        Stop();
        return code;
    }

    int code = 0;
    Enter([&] {
        // Read before BeginSession, which clears the flag.
        const bool answerDue = FAborted;
        BeginSession(zsSending);
        FOptions.FTotalFileCount = static_cast<int>(files.size());
        FOptions.FTotalFileSize = total;
        FSession.file.name = files.front().FileName;
        FSession.files = std::move(files);
        // A handler that ends the session here unwinds past the remaining steps, and the caller
        // still gets 0.
        Report(tsSendModeStart);
        // The remote's answer to an abort may lie unread, and would end this session too.
        if (answerDue) code = AskPort([this] { return Port().FlushBuffers(true, false); });
        if (code == 0) code = cfSendZRQINIT();
        // The caller receives the code as the return value, so the abort is given none to report.
        if (code != 0) cfTransferStop(0);
    });
    return code;
}

int TransferEngine::SetListenMode(bool enable) {
    if (!FOptions.FLinkedTo) return errors::TransferNotLinked;
    if (enable == FListenMode) return 0;
    // In mid-session only the wish is noted. Rest reads it when the session ends, and then listens
    // or goes idle.
    if (InSession()) {
        FListenMode = enable;
        return 0;
    }
    if (enable) {
        if (const int code = CheckPortSizes()) return code;
        FBadPackets = 0;
    } else {
        GiveBackPort(Port());
    }
    FListenMode = enable;
    Enter([this] { Rest(); });
    return 0;
}

void TransferEngine::Stop() {
    Enter([this] { cfTransferStop(0); });
}

// The link changes first, so that no handler can start anything on a port that is going away.
void TransferEngine::LinkTo(QXSerialPort* port) {
    QXSerialPort* const old = std::exchange(FOptions.FLinkedTo, port);
    if (port) port->FreeNotification(&FOwner);
    if (!old) return;
    // Once the port is given back, FSaved is empty, so WindUp leaves the port's restored
    // monitoring setting alone.
    GiveBackPort(*old);
    FListenMode = false;
    Enter([&] {
        // Port() already means the new port, or dereferences null, so the abort has to be told the
        // old one.
        if (IsRunning()) return cfAbort(*old, errors::TransferNotLinked);
        if (FTransferState == zsListening) Rest();
    });
}

void TransferEngine::Abandon() {
    if (QXSerialPort* const port = FOptions.FLinkedTo) {
        if (IsRunning()) WindUp(*port);
        GiveBackPort(*port);
    }
    FOptions.FLinkedTo = nullptr;
    FTransferState = zsIdle;
    // A step further up the stack, whose handler is deleting the component, sees the change when
    // its call returns and unwinds instead of going on with FOwner.
    ++FGeneration;
}

// Resets what belongs to one session. FBadPackets is left alone, because it counts across all
// sessions of a listen mode.
void TransferEngine::BeginSession(TInternalTransferState kind) {
    ++FGeneration;
    FTransferState = kind;
    FSession = {};
    FUnescaper = {};
    FAbortMatcher.Clear();
    FExpectClosing = false;
    FAborted = false;
    ClearTotals();
}

// All of a session's end that runs no code of the application.
void TransferEngine::WindUp(QXSerialPort& port) {
    ++FGeneration;
    // Makes IsRunning false, so a Stop from a handler of the closing events cannot abort a second
    // time. Rest clears it.
    FEnding = true;
    FInternalState = isWaitSession;
    FSession.file.stream.reset();
    port.TimerEnabled = false;
    // Await turns monitoring off while a file streams; without this the port would stay silent
    // after the session.
    if (FSaved) port.MonitorReceiveData = true;
}

void TransferEngine::EndNormally() {
    WindUp(Port());
    ReportEnd(false);
    // While listening, the totals of a finished session stay readable; the next BeginSession
    // clears them.
    if (!FListenMode) ClearTotals();
    Rest();
}

void TransferEngine::cfTransferStop(int code) {
    if (IsRunning()) return cfAbort(Port(), code);
    if (FTransferState != zsListening) return;
    ClearTotals();
    AskPort([this] { return Port().FlushBuffers(true, true); });
}

// WindUp comes first, so the calls below belong to the new generation and are not taken for
// overtaken ones. The port is a parameter because LinkTo aborts on one that is no longer linked.
void TransferEngine::cfAbort(QXSerialPort& port, int code) {
    WindUp(port);
    FAborted = true;
    const int sendCode = FOwner.IsDestroying() ? 0 : cfSendAbort(port);
    if (sendCode != 0 && sendCode != code) ReportFile(tsError, sendCode);
    if (code != 0) ReportFile(tsError, code);
    ReportEnd(true);
    ClearTotals();
    // A handler of the reports above may have unlinked the port without overtaking this step, so
    // the link is checked afresh.
    if (!FListenMode && FOptions.FLinkedTo) GiveBackPort(Port());
    Rest();
}

// The queues are flushed first, or the abort would be discarded with the rest.
int TransferEngine::cfSendAbort(QXSerialPort& port) {
    const auto life = port.WatchLifetime();
    return AskPort([&] {
        const int code = port.FlushBuffers(true, true);
        // Flushing can run the application's code, which may destroy or close the port. The
        // lifetime is tested first, since IsOpened may not be read from a destroyed port.
        if (life.expired() || !port.IsOpened) return code;
        return port.SendString(zmodem::AbortSequence);
    });
}

// Has to precede Rest, which replaces the state that tells a sender's end from a receiver's.
void TransferEngine::ReportEnd(bool aborted) {
    Report(FTransferState == zsSending ? tsSendModeEnd : tsReceiveModeEnd, {}, aborted ? 1 : 0);
}

void TransferEngine::Rest() {
    FEnding = false;
    FTransferState = FListenMode ? zsListening : zsIdle;
    if (FListenMode) TakeOverPort();
    // Comes last, when the state is settled, so that a handler can start the next transfer from
    // this very event.
    Report(FListenMode ? tsListenModeStart : tsIdleModeStart);
}

void TransferEngine::ClearTotals() {
    FOptions.FFileSize = FOptions.FTotalFileCount = FOptions.FTotalFileSize = 0;
}

void TransferEngine::Report(TTransferState state, WideString fileName, int param) {
    if (FOwner.IsDestroying()) return;
    CallOut([&] { Raise(FOwner.OnTransferStateEvent, &FOwner, state, fileName, param); });
}

void TransferEngine::ReportFile(TTransferState state, int param) {
    Report(state, FSession.file.name, param);
}

// `bytesCounted` is what the file adds to the session's bytes.
void TransferEngine::ReportProgress(int fileBytes, int bytesCounted) {
    const int size = FSession.file.size;
    // The running total already includes the whole current file, so its size is taken off again.
    // With files of 1000 and 500 bytes and 200 of the second done, 1500 - 500 + 200 gives 1200, or
    // 80 percent.
    RaiseProgress(fileBytes, Percentage(fileBytes, size),
                  std::int64_t{FSession.runningTotal} - size + bytesCounted, false);
}

void TransferEngine::ReportComplete(int fileBytes) {
    // The overall figure reaches 100 only when the file's index equals the announced count.
    RaiseProgress(fileBytes, 100, FSession.runningTotal,
                  FSession.fileIndex == FOptions.FTotalFileCount);
}

void TransferEngine::RaiseProgress(int fileBytes, int filePerc, std::int64_t totalBytes,
                                   bool last) {
    if (FOwner.IsDestroying()) return;
    const auto operation = FTransferState == zsSending ? TTransferOperation::toSending
                                                       : TTransferOperation::toReceiving;
    CallOut([&] {
        // The name is copied because a handler may stop this session and begin another, which
        // overwrites FSession during the call.
        Raise(FOwner.OnTransferProgress, &FOwner, operation, WideString(FSession.file.name),
              FSession.fileIndex, fileBytes, filePerc,
              static_cast<int>(std::clamp<std::int64_t>(totalBytes, 0, INT_MAX)),
              last ? 100 : Percentage(totalBytes, FOptions.FTotalFileSize));
    });
}

void TransferEngine::OpenFile(WORD mode) {
    CurrentFile& file = FSession.file;
    int code = 0;
    file.stream.reset();  // it shares with nobody, not even its successor
    file.stream = std::make_unique<TQXFileStream>(file.name, mode, code);
    file.position = 0;
    if (code == 0) return;
    // Fail reports the error under the current file's name, so after this the event carries an
    // empty one.
    file.name.clear();
    Fail(code);
}

}  // namespace marvix
