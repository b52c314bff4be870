#pragma once

#include <marvix/filetransfer/Options.h>
#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/base/DateTime.h>

#include <memory>

namespace marvix {

class TransferEngine;

/// Unless noted, the event names no file and its `param1` is 0.
enum class TTransferState {
    tsIdleModeStart,
    tsListenModeStart,
    tsSendModeStart,
    tsFileSendBegin,          ///< the file; again whenever it has to be announced again
    tsFileSendRemoteSkipped,  ///< the file
    tsFileSendResumeAt,       ///< the file, and the position that the receiver wants again
    tsFileSendDone,           ///< the file, which the receiver has confirmed
    tsSendModeEnd,            ///< 1 when it was aborted
    tsReceiveModeStart,
    tsFileReceiveBegin,      ///< the file, and 1 when it is skipped
    tsFileReceiveBadPacket,  ///< the current file; a sender reports damaged answers so too
    tsFileReceiveDone,       ///< the file, which is closed by now
    tsReceiveModeEnd,        ///< 1 when it was aborted
    tsError,                 ///< the current file, and the error code
};

enum class TTransferOperation { toReceiving, toSending };
enum class TFileCompOperation { coCompressing, coExpanding };

using TTransferStateEvent = std::function<void(TObject* sender, TTransferState transferState,
                                               const WideString& fullFileName, int param1)>;

/// `fileIndex` counts from 1. `filePerc` is 100 only for a file that is complete or skipped, and
/// `totalPerc` only when that is the session's last.
using TTransferProgressEvent = std::function<void(
    TObject* sender, TTransferOperation transferOperation, const WideString& fullFileName,
    int fileIndex, int fileBytes, int filePerc, int totalBytes, int totalPerc)>;

/// `fileName` is taken from Transfer.ReceiveFolder, and cannot lead out of it.
using TTransferValidateReceivedFileEvent =
    std::function<void(TObject* sender, AnsiString& fileName, TDateTime& fileDateTime, int fileSize,
                       bool& skipThisFile)>;

/// 0 at the start, and 100 only on success.
using TFileCompProgressEvent =
    std::function<void(TObject* sender, TFileCompOperation fileCompOperation, int percent)>;

/// The component posts this to itself for each piece of a file that it sends.
inline constexpr UINT WM_QXFILE_SENDDATA = WM_USER + 400;

/// Two independent jobs: moving files over a QXSerialPort with ZMODEM, and compressing a file into
/// a container and back. Both refuse files, and sessions, of 2 GB or more with -10.
///
/// A handler may call any method, change the link, and destroy the component or its port.
class QXFile : public TCMP_ComponentVCL {
public:
    explicit QXFile(TComponent* owner = nullptr);
    ~QXFile() override;

    TTransfer Transfer{*this};
    TFileComp Compress;

    TTransferStateEvent OnTransferStateEvent;
    TTransferProgressEvent OnTransferProgress;
    TTransferValidateReceivedFileEvent OnTransferValidateReceivedFile;
    TFileCompProgressEvent OnFileCompProgress;

    // Transfers
    //
    // Sending and listening take over the port: its OnReceiveData, its MonitorReceiveData and, in a
    // session, its timer. Between sessions, data that is not ZMODEM still reaches the handler that
    // the port had, and the remote may start to send. The port is given back when listen mode is
    // switched off, when a transfer is aborted without listen mode, and when the link ends.
    //
    // 603 without a port; 604 when its MaxReceiveSize or MaxSendSize is below 2048.

    /// Starts to send files: names and masks, separated by "|" or line breaks. Empty files are left
    /// out. 508 while the port is closed, 606 when that leaves nothing to send, and 605 until the
    /// session before has reached tsIdleModeStart or tsListenModeStart. A list that fails is a
    /// TransferStop: while listening, that clears the totals and the port's queues.
    [[nodiscard]] int TransferSend(const WideString& fileNames);

    /// Whether to wait for a sender. During a transfer it takes effect at the end.
    [[nodiscard]] int TransferListenMode(bool enable);

    /// Aborts the running transfer, without tsError. What has been received stays on the disk.
    void TransferStop();

    // Containers
    //
    // These return when they are done, and pump messages meanwhile. 653 while another of them runs;
    // 650 for what is no container, 651 for a corrupt one, 652 when Compress.Password is not the
    // container's. The destination is overwritten, and after a failure stays as far as it got.

    /// An empty `destFile` means the source's name with Compress.FileExt in `destFolder`, or beside
    /// the source when that is empty too. `userValue` is stored for FileCompGetInfo.
    [[nodiscard]] int FileCompCompress(const WideString& sourceFile, int userValue,
                                       const WideString& destFolder, const WideString& destFile);

    /// Writes `destFile` in `destFolder`. Left empty, they are the last component of the stored
    /// name and the container's folder.
    [[nodiscard]] int FileCompExpand(const WideString& sourceFile, const WideString& destFolder,
                                     const WideString& destFile);

    [[nodiscard]] int FileCompGetInfo(const WideString& sourceFile, WideString& originalName,
                                      int& userValue, int& originalSize);

    /// The running compression or expansion ends with 654 within a few kilobytes.
    void FileCompStop() { FCompStop = true; }

    // File names

    /// `fileName` may be a mask. A folder does not count.
    [[nodiscard]] bool UNICODEFileExists(const WideString& fileName) const;
    [[nodiscard]] static WideString UNICODEFileExtractName(const WideString& fileName);
    [[nodiscard]] static WideString UNICODEFileExtractPath(const WideString& fileName);
    /// `extension` brings its own dot.
    [[nodiscard]] static WideString UNICODEFileChangeExt(const WideString& fileName,
                                                         const WideString& extension);

protected:
    void cfWndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class CompressionJob;
    friend class TransferEngine;
    friend class TTransfer;

    /// For exactly this name. `fileDate` is its last write, as a local DOS date and time.
    bool cfUNICODEFileExists(const WideString& fileName, int& fileDate) const;

    const std::shared_ptr<TransferEngine> FEngine;
    bool FCompBusy = false;
    bool FCompStop = false;
};

namespace UnitQXFile {
void Register();
}

}  // namespace marvix
