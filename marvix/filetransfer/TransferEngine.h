#pragma once

#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/filetransfer/zmodem/Decoding.h>
#include <marvix/filetransfer/zmodem/FileInformation.h>
#include <marvix/foundation/FileList.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/serial/UnitQXSerialPort.h>

namespace marvix {

/// What the engine waits for.
enum class TInternalState {
    isWaitSession,
    // Receiving
    isWaitQInit,
    isWaitZFile,
    isWaitFileName,
    isWaitZData,
    isWaitBinBlock,
    isWaitZFin,  ///< a sender's too
    // Sending
    isWaitRInit,
    isWaitRPos,
    isWaitInterrupt,  ///< while the file streams
    isWaitEOFRInit,
    isWaitZACK,
    // Receiving: the subpacket after ZSINIT
    isWaitEscapeData,
};

enum class TInternalTransferState { zsIdle, zsListening, zsSending, zsReceiving };

/// The ZMODEM sessions of one QXFile.
///
/// Every event and every call of the port runs the application's code, which may end the session,
/// start another, or destroy the port or the component. So that the steps need not ask after each
/// line, those calls go through CallOut, which unwinds to the entry point when the session that
/// made the call is no more. A step that fails leaves the same way, through Fail.
class TransferEngine : public std::enable_shared_from_this<TransferEngine> {
public:
    explicit TransferEngine(QXFile& owner) : FOwner(owner), FOptions(owner.Transfer) {}

    int StartSending(const WideString& fileNames);
    int SetListenMode(bool enable);
    void Stop();
    void LinkTo(QXSerialPort* port);

    /// For WM_QXFILE_SENDDATA, and for the timer that stands in while the port is full.
    void Wake();

    /// The component is being destroyed; it is not touched after this.
    void Abandon();

private:
    using enum TInternalState;
    using enum TInternalTransferState;
    using enum TTransferState;
    using enum zmodem::FrameType;
    using enum zmodem::FrameEnd;

    struct Overtaken {};

    struct PortSettings {
        TReceiveDataEvent onReceiveData;
        bool monitorReceiveData;
    };

    struct CurrentFile {
        WideString name;
        int size = 0;
        TDateTime date = 0;
        std::unique_ptr<TQXFileStream> stream;
        int position = 0;
        int doubtedAt = -1;  ///< what arrives for this position is believed the second time
    };

    struct Session {
        CurrentFile file;
        int fileIndex = 0;     ///< from 1
        int runningTotal = 0;  ///< the current file included
        int timeOuts = 0;
        Bytes unsent;
        int lastFreeSpace = 0;
        Bytes lastHeader;  ///< with the subpacket that belongs to it

        TDynamicFileList files;
        int echoes = 0;              ///< how many ZRINIT may be on their way without being news
        bool justAnnounced = false;  ///< what is left of the received block is older than ZFILE

        bool askedForPosition = false;  ///< ZRPOS is out, and no ZDATA has answered it
        std::size_t lastLength = 0;     ///< of the last subpacket that was believed
    };

    // Sessions and events: TransferEngine.cpp
    void Enter(const std::function<void()>& step);
    void CallOut(const std::function<void()>& call);
    [[noreturn]] void Fail(int code);
    [[nodiscard]] bool InSession() const;
    [[nodiscard]] bool IsRunning() const { return InSession() && !FEnding; }
    [[nodiscard]] int CheckPortSizes() const;
    void BeginSession(TInternalTransferState kind);
    void WindUp(QXSerialPort& port);
    void EndNormally();
    void cfTransferStop(int code);
    void cfAbort(QXSerialPort& port, int code);
    int cfSendAbort(QXSerialPort& port);
    void ReportEnd(bool aborted);
    void Rest();
    void ClearTotals();
    void Report(TTransferState state, WideString fileName = {}, int param = 0);
    void ReportFile(TTransferState state, int param = 0);
    void ReportProgress(int fileBytes, int bytesCounted);
    void ReportProgress(int fileBytes) { ReportProgress(fileBytes, fileBytes); }
    void ReportComplete(int fileBytes);
    void RaiseProgress(int fileBytes, int filePerc, std::int64_t totalBytes, bool last);
    void OpenFile(WORD mode);

    // The port: TransferLine.cpp
    [[nodiscard]] QXSerialPort& Port() const { return *FOptions.FLinkedTo; }
    void TakeOverPort();
    void GiveBackPort(QXSerialPort& port);
    int AskPort(const std::function<int()>& request);
    void Require(const std::function<int()>& request);
    void Send(ByteView bytes);
    void SendQueued();
    void SendLastWords(ByteView bytes);
    void DiscardQueues();
    void WakeLater();
    void Await(TInternalState state);
    void cfSendHexHeader(zmodem::Header header);
    void cfSendBinHeader(zmodem::Header header);
    void cfSendBinBlock(ByteView data, zmodem::FrameEnd end);
    void cfRepeatLastHeader();
    void cfRestartTimer();
    void cfTimeOut();
    void cfOnReceiveData(TObject* sender, void* dataPtr, int dataSize, HWND& displayHandle);
    void PassOn(TObject* sender, std::span<Byte> block, HWND& displayHandle, bool shortened);
    void TakeByte(Byte raw);
    void Dispatch(zmodem::Header header);
    void cfIsZFIN();
    void cfBadCRC();

    // TransferSender.cpp
    int ListFiles(const WideString& fileNames, TDynamicFileList& files, int& total) const;
    int cfSendZRQINIT();
    void SenderHears(zmodem::Header header);
    void cfIsZCHALLENGE(int number);
    void cfIsZACK(int position);
    void cfIsZRINIT();
    void cfIsZRPOS(int position);
    void cfIsInterruptZRPOS(int position);
    void Skipped();
    void SendNextFile();
    void cfSendFileHeader();
    void cfSendZDATA(int position);
    void cfSendFileData();
    void cfSendFileDataAt(int position);
    Bytes ReadSubpacket();
    void cfSendZEOF();
    void SendZFIN();
    void SenderTimedOut();
    void RecoverSender();

    // TransferReceiver.cpp
    void cfIsSessionHeader(Byte raw);
    void StartReceiving();
    void cfSendZRINIT(bool waitFin);
    void SendZRPOS();
    void ReceiverHears(zmodem::Header header);
    void cfIsZRQINIT();
    void cfIsZSINIT();
    void cfIsZFILE();
    void cfIsZDATA(int position);
    void cfReceiveFileData(zmodem::LineByte byte);
    void cfReceivedBinBlock();
    void cfReceiveFileName(const zmodem::FileInformation& announced);
    void CountFile(const zmodem::FileInformation& announced);
    bool Validate(AnsiString name);
    std::optional<WORD> JudgeExistingFile();
    std::int64_t SizeOnDisk();
    [[nodiscard]] WideString FreeName() const;
    void SkipFile();
    void AcceptFile(WORD mode);
    void WriteSubpacket();
    void EndOfFile(int position);
    void StampFile() const;
    void RecoverReceiver();

    QXFile& FOwner;
    TTransfer& FOptions;
    std::optional<PortSettings> FSaved;  // while the port is taken over

    TInternalTransferState FTransferState = zsIdle;
    TInternalState FInternalState = isWaitSession;
    bool FListenMode = false;
    bool FEnding = false;   // the session is over but for its last events
    bool FAborted = false;  // how the last session ended
    int FBadPackets = 0;
    Session FSession;

    unsigned FGeneration = 1;  // moves on whenever a session begins or ends
    unsigned FCalledOutIn = 0;
    bool FWakePosted = false;

    zmodem::Unescaper FUnescaper;
    zmodem::HeaderDetector FDetector;
    zmodem::SubpacketCollector FCollector;
    zmodem::Matcher FCommandMatcher{zmodem::ReceiverCommand};
    zmodem::Matcher FRequestMatcher{
        "**\x18"
        "B0000000000"};
    zmodem::Matcher FAbortMatcher{zmodem::AbortSequence.substr(0, 5)};
    bool FSkipRestOfBlock = false;
    bool FExpectClosing = false;
};

}  // namespace marvix
