/*
 * Runs the receiving side of a ZMODEM session as a state machine, in which Await names what may
 * come next. Outside a session, incoming bytes are watched for the start of one; inside,
 * ReceiverHears acts on headers and cfReceiveFileData on the bytes of subpackets. A ZFILE leads,
 * through the subpacket after it, to skipping or opening the file; ZDATA then leads through
 * WriteSubpacket to the disk, until a ZEOF at the right position closes the file.
 * FSession.file.position, the offset of the next byte wanted, is what keeps both sides in
 * agreement.
 */
#include <marvix/filetransfer/TransferEngine.h>
#include <marvix/platform/files/FileNames.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace marvix {
namespace {

using namespace zmodem;
using enum TReceiveExistingFiles;

// No limit on the stream; full duplex, overlapped I/O, break and compression. Without the CRC-32
// bit, a sender keeps to CRC-16.
constexpr std::int32_t Capabilities = 0x17 << 24;

// Some senders go from a subpacket that promises more straight to ZEOF.
constexpr std::size_t EndWatchLength = 16;

// StampFile goes through a DOS file date, which cannot express a year before 1980.
constexpr TDateTime FirstFileDate = 29221;  // 1980-01-01
constexpr TDateTime LastFileDate = 75607;   // 2107-01-01

// The application may name a subfolder, but nothing above the folder.
AnsiString Confined(AnsiString name) {
    std::ranges::replace(name, '\\', '/');
    // The added slash lets one search find a leading "../" as well: "../a.txt" is searched as
    // "/../a.txt" and cut to its last component, while "sub/a.txt" stays whole.
    const bool leaves = name.starts_with('/') || ("/" + name).find("/../") != name.npos;
    return leaves ? LastComponent(name) : name;
}

// To the precision that the date of a file on the disk is known with.
std::int64_t InFileSteps(TDateTime date) {
    // DOS times count in steps of two seconds. An incoming second 101 and the 100 that the disk
    // kept of it both give 50, and so compare as equal.
    return SecondsFromDateTime(date) / 2;
}

}  // namespace

void TransferEngine::cfIsSessionHeader(Byte raw) {
    if (InSession()) return;  // a handler of its first or last events pumps
    if (FCommandMatcher.Completes(raw)) {
        StartReceiving();
        Await(isWaitQInit);
    } else if (FRequestMatcher.Completes(raw)) {
        StartReceiving();
        cfSendZRINIT(false);
    }
}

void TransferEngine::StartReceiving() {
    BeginSession(zsReceiving);
    Report(tsReceiveModeStart);
}

// ReceiverHears accepts ZFILE and ZFIN in either state; the difference lets RecoverReceiver return
// to the same one.
void TransferEngine::cfSendZRINIT(bool waitFin) {
    cfSendHexHeader({ZRINIT, Capabilities});
    Await(waitFin ? isWaitZFin : isWaitZFile);
}

void TransferEngine::SendZRPOS() {
    cfSendHexHeader({ZRPOS, FSession.file.position});
    FSession.askedForPosition = true;
    Await(isWaitZData);
}

// Never by repeating the last header: the sender would take an old ZSKIP for the next file's, and
// an old ZRPOS is no longer true.
void TransferEngine::RecoverReceiver() {
    // With a file under way, asking for its position loses nothing that was written. In the other
    // states ZRINIT starts over, and a half-received file name is dropped.
    if (FInternalState == isWaitZData || FInternalState == isWaitBinBlock) return SendZRPOS();
    cfSendZRINIT(FInternalState == isWaitZFin);
}

// A header that does not fit the state is dropped, such as a late ZEOF between files. The handlers
// of ZDATA and ZEOF rely on this: isWaitZData implies an open stream.
void TransferEngine::ReceiverHears(Header header) {
    const bool betweenFiles = FInternalState == isWaitZFile || FInternalState == isWaitZFin;
    const bool inFile = FInternalState == isWaitZData;

    switch (header.type) {
        case ZRQINIT: return cfIsZRQINIT();
        case ZSINIT: return cfIsZSINIT();
        case ZFILE:
            if (betweenFiles) cfIsZFILE();
            return;
        case ZDATA:
            if (inFile) cfIsZDATA(header.position);
            return;
        case ZEOF:
            if (inFile) EndOfFile(header.position);
            return;
        case ZFIN:
            if (betweenFiles) cfIsZFIN();
            return;
        default: return;
    }
}

void TransferEngine::cfIsZRQINIT() {
    // While a file is under way, ZRINIT would put the state back to isWaitZFile and abandon it, so
    // a late ZRQINIT gets no answer.
    if (FInternalState != isWaitZData) cfSendZRINIT(false);
}

void TransferEngine::cfIsZSINIT() {
    Await(isWaitEscapeData);
}

void TransferEngine::cfIsZFILE() {
    FSession.file = {};
    Await(isWaitFileName);
}

void TransferEngine::cfIsZDATA(int position) {
    // Subpackets carry no offset and WriteSubpacket does not seek, so data from another position
    // would land in the wrong place.
    if (position != FSession.file.position) Fail(errors::Failed);
    FSession.askedForPosition = false;
    Await(isWaitBinBlock);
}

void TransferEngine::cfReceiveFileData(LineByte byte) {
    // A ZEOF found here bypasses cfReceivedBinBlock, so the header's bytes that the collector has
    // already taken are not written to the file.
    if (FInternalState == isWaitBinBlock && FCollector.Data().size() < EndWatchLength &&
        FDetector.cfIsFramHeader(byte) == Verdict::Good && FDetector.Last().type == ZEOF) {
        return EndOfFile(FDetector.Last().position);
    }
    const Verdict verdict = FCollector.Take(byte);
    if (verdict == Verdict::Good) cfReceivedBinBlock();
    if (verdict == Verdict::Bad) cfBadCRC();
}

void TransferEngine::cfReceivedBinBlock() {
    if (FInternalState == isWaitBinBlock) return WriteSubpacket();
    if (FInternalState == isWaitFileName) {
        return cfReceiveFileName(ParseFileInformation(FCollector.Data()));
    }
    // What remains is the subpacket after ZSINIT. It is acknowledged, and its content is not used.
    cfSendHexHeader({ZACK});
    Await(isWaitZFile);
}

void TransferEngine::cfReceiveFileName(const FileInformation& announced) {
    // The order matters: Validate needs the size and the date, and JudgeExistingFile the full
    // name, which it may still change before the event reports it.
    CountFile(announced);
    FSession.file.date = announced.modified ? DateTimeFromSeconds(*announced.modified) : Now();
    const bool wanted = Validate(LastComponent(announced.name));
    const std::optional<WORD> mode = wanted ? JudgeExistingFile() : std::nullopt;
    ReportFile(tsFileReceiveBegin, mode ? 0 : 1);
    mode ? AcceptFile(*mode) : SkipFile();
}

void TransferEngine::CountFile(const FileInformation& announced) {
    const std::int64_t runningTotal = FSession.runningTotal + announced.length;
    if (!std::in_range<int>(runningTotal)) Fail(errors::InvalidArgument);
    FSession.runningTotal = static_cast<int>(runningTotal);
    FOptions.FFileSize = FSession.file.size = static_cast<int>(announced.length);
    // The session's totals come from the first file's announcement alone. If that gives 0 bytes
    // left and 0 files, with a length of 1200, they become 1200 bytes and 1 file.
    if (++FSession.fileIndex > 1) return;

    const std::int64_t total = announced.bytesLeft != 0 ? announced.bytesLeft : announced.length;
    if (!std::in_range<int>(total)) Fail(errors::InvalidArgument);
    FOptions.FTotalFileSize = static_cast<int>(total);
    FOptions.FTotalFileCount =
        static_cast<int>(std::clamp<std::int64_t>(announced.fileCount, 1, INT_MAX));
}

// Gives the file its full name. False when it is not wanted.
bool TransferEngine::Validate(AnsiString name) {
    CurrentFile& file = FSession.file;
    bool skip = !IsAcceptableName(name);
    if (!skip && !FOwner.IsDestroying()) {
        TDateTime date = file.date;
        CallOut([&] {
            Raise(FOwner.OnTransferValidateReceivedFile, &FOwner, name, date, file.size, skip);
        });
        file.date = date;
        name = Confined(std::move(name));
    }
    // Set for an unwanted file too, because tsFileReceiveBegin names the files it skips. The name
    // is tested again below, as the handler may have changed it.
    file.name = FOptions.FReceiveFolder + name;
    return !skip && IsAcceptableName(name);
}

// The mode to open the file with; none to skip it.
std::optional<WORD> TransferEngine::JudgeExistingFile() {
    CurrentFile& file = FSession.file;
    int fileDate = 0;
    if (!FOwner.cfUNICODEFileExists(file.name, fileDate)) return fmCreate;
    const std::int64_t existing = InFileSteps(FileDateToDateTime(fileDate));
    const std::int64_t incoming = InFileSteps(file.date);

    TReceiveExistingFiles rule = FOptions.ReceiveExistingFiles;
    // With 10000 bytes announced, 3000 on the disk are resumed if the date allows it, and 10000
    // are skipped whatever the date. With 12000, or a date that differs while it is checked,
    // FAlternative decides.
    if (rule == efResumeTransfer) {
        const std::int64_t size = SizeOnDisk();
        if (size == file.size) return std::nullopt;
        const bool sameFile = !FOptions.ResumedTransferCheckDate || existing == incoming;
        if (size < file.size && sameFile) return fmOpenReadWrite;
        rule = FOptions.FAlternative;
    }
    if (rule == efSkip || (rule == efOverwriteIfNewer && existing >= incoming)) return std::nullopt;
    if (rule == efCreateWithNewName) file.name = FreeName();
    return fmCreate;
}

std::int64_t TransferEngine::SizeOnDisk() {
    OpenFile(fmOpenReadWrite);
    // The stream is taken out of the session and closed at the end of this statement, so
    // AcceptFile can open the file afresh. The INT64_MAX below exceeds any announced size, which
    // rules out resuming.
    const StreamOffset size = std::exchange(FSession.file.stream, nullptr)->Size;
    return size >= 0 ? size : INT64_MAX;  // beyond a 32-bit stream
}

WideString TransferEngine::FreeName() const {
    const WideString& name = FSession.file.name;
    const WideString base = QXFile::UNICODEFileChangeExt(name, "");
    // For "a.txt" this tries "a0.txt", then "a1.txt", until a name is free.
    for (int number = 0, ignored = 0;; ++number) {
        WideString candidate = base + std::to_string(number) + WideString(name.substr(base.size()));
        if (!FOwner.cfUNICODEFileExists(candidate, ignored)) return candidate;
    }
}

void TransferEngine::SkipFile() {
    // Reported before the record is cleared, since the report needs the file's size.
    ReportComplete(FSession.file.size);
    FSession.file = {};
    FOptions.FFileSize = 0;
    cfSendHexHeader({ZSKIP});
    Await(isWaitZFile);
}

void TransferEngine::AcceptFile(WORD mode) {
    CurrentFile& file = FSession.file;
    OpenFile(mode);
    // The last byte on the disk is received again. An empty file, too, is asked for from 0: its
    // sender answers with ZDATA or ZEOF like for any other.
    const StreamOffset onDisk = std::min<StreamOffset>(file.stream->Size, file.size);
    // 3000 bytes on the disk give 2999; a file just created gives the larger of -1 and 0. The cast
    // fits, as onDisk is capped by file.size.
    file.position = static_cast<int>(std::max<StreamOffset>(onDisk - 1, 0));
    file.stream->Position = file.position;
    ReportProgress(0, file.position);
    SendZRPOS();
}

void TransferEngine::WriteSubpacket() {
    CurrentFile& file = FSession.file;
    const ByteView data = FCollector.Data();
    const FrameEnd end = FCollector.End();
    // A doubtful subpacket is refused once per position. The first at 4096 sets doubtedAt to 4096
    // and is treated as damaged; if the repeat looks doubtful too, the exchange returns 4096 and
    // it is written. Without this, data that really looks so would be refused for ever.
    if (IsDoubtful(data, end, FSession.lastLength) &&
        std::exchange(file.doubtedAt, file.position) != file.position) {
        return cfBadCRC();
    }
    FSession.lastLength = data.size();
    if (!std::in_range<int>(file.position + std::ssize(data))) Fail(errors::InvalidArgument);
    if (!file.stream->WriteAll(data)) Fail(file.stream->WriteError());
    file.position += static_cast<int>(data.size());

    // Sent after the write, so that ZACK confirms the position after the bytes just written.
    if (end == ZCRCW || end == ZCRCQ) cfSendHexHeader({ZACK, file.position});
    Await(GoesOn(end) ? isWaitBinBlock : isWaitZData);
    // Not earlier, because data is a view of the collector's bytes.
    FCollector.cfClearRxBinBlock();
    // Reaching the announced size is not yet the end; EndOfFile reports completion once ZEOF
    // confirms the position.
    if (file.position < file.size) ReportProgress(file.position);
}

void TransferEngine::EndOfFile(int position) {
    CurrentFile& file = FSession.file;
    if (position != file.position) {
        // If we have asked already, this one left before our question arrived.
        if (!FSession.askedForPosition) SendZRPOS();
        return;
    }
    // Closed first, because StampFile opens the file again by name, and tsFileReceiveDone promises
    // a closed file.
    file.stream.reset();
    if (FOptions.ReceiveFileDateTime == TReceiveFileDateTime::dtUseOriginal) StampFile();
    // This leaves isWaitZData, so a repeated ZEOF is dropped by ReceiverHears and the file is not
    // finished twice.
    cfSendZRINIT(true);
    ReportComplete(file.position);
    ReportFile(tsFileReceiveDone);
}

// The file is complete whether or not this works.
void TransferEngine::StampFile() const {
    const CurrentFile& file = FSession.file;
    if (!(file.date >= FirstFileDate && file.date <= LastFileDate)) return;
    File handle;
    if (handle.Open(NameForCall(file.name, FOwner.cfIsUni()), FileAccess::Write, FileAccess::None,
                    FileCreation::OpenExisting) == ERROR_SUCCESS) {
        // The round trip reduces the date to what a DOS file date can hold.
        const TDateTime date = FileDateToDateTime(DateTimeToFileDate(file.date));
        static_cast<void>(handle.SetFileTime(HostTime(date)));
    }
}

}  // namespace marvix
