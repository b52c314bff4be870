#pragma once

// The two groups of QXFile's settings.

#include <marvix/platform/classes/Object.h>

namespace marvix {

class QXFile;
class QXSerialPort;

/// What becomes of an incoming file whose name is taken.
enum class TReceiveExistingFiles {
    efCreateWithNewName,  ///< report.txt arrives as report0.txt, report1.txt, ...
    efOverwrite,
    efOverwriteIfNewer,
    efSkip,
    efResumeTransfer,  ///< a shorter file is continued, and one of the same size is skipped
};

enum class TReceiveFileDateTime { dtUseCurrent, dtUseOriginal };

class TTransfer : public TPersistent {
    using Self = TTransfer;

public:
    explicit TTransfer(QXFile& owner) : FOwner(owner) {}

    /// The port to transfer over; null again once it is destroyed. A change gives the old port
    /// back, ends listen mode, and aborts a running transfer with 603.
    Property<QXSerialPort*> LinkedTo = Accessors<&Self::FLinkedTo, &Self::SetLinkedTo>(this);

    /// How many damaged packets are borne, counted from TransferSend or the start of listen mode.
    int MaxRetries = 122;

    /// Reads back without surrounding blanks and with a separator. Empty: the current folder.
    Property<WideString> ReceiveFolder =
        Accessors<&Self::FReceiveFolder, &Self::cfSetReceiveFolder>(this);

    TReceiveExistingFiles ReceiveExistingFiles = TReceiveExistingFiles::efCreateWithNewName;

    /// The rule for a file that cannot be resumed. efResumeTransfer is refused with a message.
    Property<TReceiveExistingFiles> ResumedTransferAlternative =
        Accessors<&Self::FAlternative, &Self::SetAlternativeToResumedTransfer>(this);

    /// Only a file that has the sender's date is resumed.
    bool ResumedTransferCheckDate = false;

    TReceiveFileDateTime ReceiveFileDateTime = TReceiveFileDateTime::dtUseCurrent;

    /// Of the running session. A receiver knows what the sender announced with its first file.
    ReadOnly<int> TotalFileCount = Getter<&Self::FTotalFileCount>(this);
    ReadOnly<int> TotalFileSize = Getter<&Self::FTotalFileSize>(this);

    /// Of the current file.
    ReadOnly<int> FileSize = Getter<&Self::FFileSize>(this);

private:
    friend class TransferEngine;

    void SetLinkedTo(QXSerialPort* port);
    void cfSetReceiveFolder(WideString folder);
    void SetAlternativeToResumedTransfer(TReceiveExistingFiles rule);

    QXFile& FOwner;
    QXSerialPort* FLinkedTo = nullptr;
    WideString FReceiveFolder;
    TReceiveExistingFiles FAlternative = TReceiveExistingFiles::efCreateWithNewName;
    int FTotalFileCount = 0;
    int FTotalFileSize = 0;
    int FFileSize = 0;
};

class TFileComp : public TPersistent {
public:
    /// For containers that the component names: a dot, which is added when missing, and one to
    /// three characters. Anything else is refused with a message.
    Property<WideString> FileExt =
        Accessors<&TFileComp::FFileExt, &TFileComp::cfSetExtension>(this);

    /// When it is not empty, containers are scrambled with it. That keeps out a casual look and is
    /// no encryption.
    WideString Password;

private:
    void cfSetExtension(WideString extension);

    WideString FFileExt = ".BKP";
};

}  // namespace marvix
