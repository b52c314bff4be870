#include <marvix/filetransfer/TransferEngine.h>
#include <marvix/platform/files/FileSearch.h>

#include <algorithm>
#include <utility>

namespace marvix {

using namespace zmodem;

int TransferEngine::ListFiles(const WideString& fileNames, TDynamicFileList& files,
                              int& total) const {
    const int code = gfPopulateFileList(fileNames, files, false, FOwner.cfIsUni(), false);
    if (code != 0) return code == errors::FileNotFound ? errors::NoFileToSend : code;

    std::int64_t sum = 0;
    for (const TFileList& file : files) {
        const std::optional<FoundFile> found = FindFile(file.FileName);  // for all of its size
        sum += found ? found->size : file.Size;
        if (!std::in_range<int>(sum)) return errors::InvalidArgument;
    }
    total = static_cast<int>(sum);
    return 0;
}

int TransferEngine::cfSendZRQINIT() {
    if (const int code = AskPort([this] { return Port().SendString(ReceiverCommand); }))
        return code;
    cfSendHexHeader({ZRQINIT});
    ++FSession.echoes;  // a receiver that was running already has announced itself unasked
    Await(isWaitRInit);
    return 0;
}

void TransferEngine::SenderHears(Header header) {
    const TInternalState state = FInternalState;
    const int position = header.position;
    const bool inData = state == isWaitInterrupt || state == isWaitZACK || state == isWaitEOFRInit;
    const bool inFile = position >= 0 && position <= FSession.file.size;

    switch (header.type) {
        case ZRINIT: return cfIsZRINIT();
        case ZCHALLENGE: return cfIsZCHALLENGE(position);
        case ZRPOS:
            if (state == isWaitRPos) return cfIsZRPOS(position);
            if (inData && inFile) cfIsInterruptZRPOS(position);
            return;
        case ZACK:
            if (inFile) cfIsZACK(position);
            return;
        case ZSKIP:
            if (inData) DiscardQueues();
            if (inData || state == isWaitRPos) Skipped();
            return;
        case ZFIN:
            if (state == isWaitZFin) cfIsZFIN();
            return;
        case ZRQINIT:  // the remote's ZFIN was lost, and now it has files for us
            if (state != isWaitZFin) return;
            EndNormally();
            if (!FSaved || InSession()) return;
            StartReceiving();
            return cfSendZRINIT(false);
        default: return;
    }
}

void TransferEngine::cfIsZCHALLENGE(int number) {
    if (FInternalState == isWaitRInit) cfSendHexHeader({ZACK, number});
}

void TransferEngine::cfIsZACK(int position) {
    if (FInternalState == isWaitZACK) cfSendZDATA(position);
}

void TransferEngine::cfIsZRINIT() {
    if (FInternalState == isWaitRInit) {
        FSession.fileIndex == 0 ? SendNextFile() : cfSendFileHeader();
    } else if (FInternalState == isWaitEOFRInit) {
        FSession.file.stream.reset();
        ReportComplete(FSession.file.size);
        ReportFile(tsFileSendDone);
        SendNextFile();
    } else if (FInternalState == isWaitRPos && !FSession.justAnnounced) {
        // A receiver that has accepted the file aborts when it is asked to start again.
        if (FSession.echoes > 0) {
            --FSession.echoes;
        } else if (const int code = cfSendZRQINIT()) {
            Fail(code);
        }
    }
}

void TransferEngine::cfIsZRPOS(int position) {
    FSession.echoes = 0;
    cfSendZDATA(position > 0 && position < FSession.file.size ? position : 0);
}

void TransferEngine::cfIsInterruptZRPOS(int position) {
    ReportFile(tsFileSendResumeAt, position);
    cfSendFileDataAt(position);
}

void TransferEngine::Skipped() {
    FSession.echoes = 0;
    FSession.file.stream.reset();
    ReportFile(tsFileSendRemoteSkipped);
    ReportComplete(FSession.file.size);
    SendNextFile();
}

void TransferEngine::SendNextFile() {
    if (FSession.fileIndex == std::ssize(FSession.files)) return SendZFIN();
    const TFileList& next = FSession.files[FSession.fileIndex++];
    FSession.file = {.name = next.FileName, .size = next.Size};
    FSession.runningTotal += next.Size;
    cfSendFileHeader();
}

void TransferEngine::cfSendFileHeader() {
    CurrentFile& file = FSession.file;
    OpenFile(fmOpenRead);
    // The file may have changed since it was listed. It is sent as it is now.
    const StreamOffset size = file.stream->Size;
    if (size < 0 || !std::in_range<int>(size)) Fail(errors::InvalidArgument);
    FOptions.FFileSize = file.size = static_cast<int>(size);
    ReportFile(tsFileSendBegin);
    ReportProgress(0);

    int fileDate = 0;
    if (!FOwner.cfUNICODEFileExists(file.name, fileDate)) Fail(errors::FileNotFound);
    const int listedSize = FSession.files[FSession.fileIndex - 1].Size;
    FileInformation information{
        .name = QXFile::UNICODEFileExtractName(file.name).ToAnsi(),
        .length = file.size,
        .fileCount = FOptions.FTotalFileCount,
        .bytesLeft = FOptions.FTotalFileSize - (FSession.runningTotal - listedSize)};
    if (fileDate != 0) information.modified = SecondsFromDateTime(FileDateToDateTime(fileDate));

    cfSendBinHeader({ZFILE});
    cfSendBinBlock(Format(information), ZCRCW);
    FSession.justAnnounced = true;
    Await(isWaitRPos);
}

void TransferEngine::cfSendZDATA(int position) {
    FSession.file.position = position;
    cfSendBinHeader({ZDATA, position});
    Await(isWaitInterrupt);
    if (!std::exchange(FWakePosted, true))
        PostMessage(FOwner.HiddenWindow, WM_QXFILE_SENDDATA, 0, 0);
}

// One round of the send loop. Going through the message queue between rounds, instead of pumping
// it from here, lets several components send at once.
void TransferEngine::cfSendFileData() {
    CurrentFile& file = FSession.file;
    if (FSession.unsent.empty()) {
        // Even an empty one: a receiver does not look for ZEOF until the frame has ended.
        const Bytes data = ReadSubpacket();
        cfSendBinBlock(data, file.position < file.size ? ZCRCG : ZCRCE);
        if (file.position == file.size) return cfSendZEOF();
        ReportProgress(file.position);
        if (FSession.unsent.empty() && !std::exchange(FWakePosted, true)) {
            PostMessage(FOwner.HiddenWindow, WM_QXFILE_SENDDATA, 0, 0);
        }
    }
    SendMessage(Port().WindowHandle, WM_QXPORT_POLL, 0, 0);
}

// Waiting for the first subpacket's ZACK lets the line drain of what the receiver has rejected.
void TransferEngine::cfSendFileDataAt(int position) {
    FSession.file.position = position;
    ReportProgress(position);
    DiscardQueues();
    cfSendBinHeader({ZDATA, position});
    cfSendBinBlock(ReadSubpacket(), ZCRCW);
    Await(isWaitZACK);
}

Bytes TransferEngine::ReadSubpacket() {
    CurrentFile& file = FSession.file;
    Bytes data(std::min<std::size_t>(MaxSubpacket, file.size - file.position));
    file.stream->Position = file.position;
    if (!file.stream->ReadExactly(data)) Fail(errors::FileReadWrite);
    data.resize(SubpacketLength(data));
    file.position += static_cast<int>(data.size());
    return data;
}

void TransferEngine::cfSendZEOF() {
    cfSendBinHeader({ZEOF, FSession.file.position});
    Await(isWaitEOFRInit);
}

void TransferEngine::SendZFIN() {
    cfSendHexHeader({ZFIN});
    Await(isWaitZFin);
}

void TransferEngine::SenderTimedOut() {
    // The stream waits for room in the port; it is out already, and nothing needs repeating.
    if (FInternalState == isWaitInterrupt && !FSession.unsent.empty()) return;
    ++FSession.echoes;  // the receiver's own time-out may cross what is repeated here
    switch (FInternalState) {
        case isWaitRInit:
            if (const int code = cfSendZRQINIT()) Fail(code);
            return;
        case isWaitRPos: return cfSendFileHeader();
        case isWaitEOFRInit:
            // A receiver that missed the end of the last subpacket takes every ZEOF for more of it,
            // and never times out. To any other this is noise before a header.
            cfSendBinBlock({}, ZCRCE);
            return cfSendZEOF();
        case isWaitZFin: return SendZFIN();
        default: Fail(errors::TransferNoResponse);
    }
}

// A damaged answer to a resent subpacket was most likely its ZACK. If not, the position in ZDATA
// tells the receiver so.
void TransferEngine::RecoverSender() {
    FInternalState == isWaitZACK ? cfSendZDATA(FSession.file.position) : cfRepeatLastHeader();
}

}  // namespace marvix
