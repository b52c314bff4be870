/*
 * Setters that tidy or check a value before storing it; a refused one shows a message and leaves
 * the old value in place.
 */
#include <marvix/filetransfer/TransferEngine.h>
#include <marvix/platform/files/FileNames.h>

namespace marvix {

// Setting the same port again must do nothing, since LinkTo would end listen mode and abort a
// transfer.
void TTransfer::SetLinkedTo(QXSerialPort* port) {
    if (port != FLinkedTo) FOwner.FEngine->LinkTo(port);
}

void TTransfer::cfSetReceiveFolder(WideString folder) {
    folder.erase(0, folder.find_first_not_of(u' '));
    folder.erase(folder.find_last_not_of(u' ') + 1);
    FReceiveFolder = WithTrailingSeparator(std::move(folder));
}

void TTransfer::SetAlternativeToResumedTransfer(TReceiveExistingFiles rule) {
    if (rule == TReceiveExistingFiles::efResumeTransfer) {
        return ShowMessage(
            "The option efResumeTransfer is not applicable to the property "
            "ResumedTransferAlternative.");
    }
    FAlternative = rule;
}

void TFileComp::cfSetExtension(WideString extension) {
    if (!extension.starts_with(u'.')) extension = "." + extension;
    // The size includes the dot: `bak` has become `.bak`, which just fits, and an empty extension
    // is now a lone dot and fails.
    if (extension.size() < 2 || extension.size() > 4 ||
        extension.find_first_of(u"*?\\/|") != extension.npos) {
        return ShowMessage("Invalid file extension name.");
    }
    FFileExt = std::move(extension);
}

}  // namespace marvix
