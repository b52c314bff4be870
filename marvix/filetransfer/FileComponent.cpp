/*
 * Ties the component to its engine. Calls to send, listen or stop go straight there, messages to
 * the hidden window wake it, and a port that is removed gets unlinked through the Transfer
 * settings. The name functions stand apart: they search the disk or cut strings, and touch no
 * session.
 */
#include <marvix/filetransfer/TransferEngine.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/FileSearch.h>

#include <algorithm>

namespace marvix {

void UnitQXFile::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXFile>()});
}

QXFile::QXFile(TComponent* owner)
    : TCMP_ComponentVCL(owner), FEngine(std::make_shared<TransferEngine>(*this)) {}

// The engine is shared, and a step in progress keeps it alive beyond this destructor, so Abandon
// must cut it loose while the component still exists.
QXFile::~QXFile() {
    BeforeDestruction();
    FEngine->Abandon();
}

int QXFile::TransferSend(const WideString& fileNames) {
    return FEngine->StartSending(fileNames);
}

int QXFile::TransferListenMode(bool enable) {
    return FEngine->SetListenMode(enable);
}

void QXFile::TransferStop() {
    FEngine->Stop();
}

void QXFile::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    if (message.Msg == WM_QXFILE_SENDDATA || message.Msg == WM_TIMER) return FEngine->Wake();
    message.Result = DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
}

// Also while this component is being destroyed: an owner may delete the port first.
void QXFile::Notification(TComponent* component, TOperation operation) {
    TCMP_ComponentVCL::Notification(component, operation);
    // The assignment runs the property's setter, so the engine gives the port back and aborts a
    // running transfer.
    if (operation == TOperation::opRemove && component == Transfer.LinkedTo.Get()) {
        Transfer.LinkedTo = nullptr;
    }
}

bool QXFile::UNICODEFileExists(const WideString& fileName) const {
    return std::ranges::any_of(FindFiles(NameForCall(fileName, cfIsUni())), gfIsFile,
                               &FoundFile::attributes);
}

// `fileDate` is written only on success; for a folder or a missing file it keeps the caller's
// value.
bool QXFile::cfUNICODEFileExists(const WideString& fileName, int& fileDate) const {
    const std::optional<FoundFile> found = FindFile(NameForCall(fileName, cfIsUni()));
    if (!found || !gfIsFile(found->attributes)) return false;
    fileDate = DateTimeToFileDate(LocalDateTime(found->lastWriteTime));
    return true;
}

WideString QXFile::UNICODEFileExtractName(const WideString& fileName) {
    return fileName.substr(FolderLength(fileName));
}

WideString QXFile::UNICODEFileExtractPath(const WideString& fileName) {
    return gfExtractFilePath(fileName);
}

WideString QXFile::UNICODEFileChangeExt(const WideString& fileName, const WideString& extension) {
    // A dot inside the folder part does not count: in `C:\a.b\report` it is at 4, below the folder
    // length of 7, so the whole name is kept and the extension appended.
    const std::size_t dot = fileName.rfind(u'.');
    return WideString(fileName.substr(0, dot < FolderLength(fileName) ? fileName.npos : dot)) +
           extension;
}

}  // namespace marvix
