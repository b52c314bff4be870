/*
 * Compresses a message, sends the container over a data call between two computers, expands it at
 * the far end and compares the contents. In each Computer the file component works through a
 * serial port, and the port through a phone. The call must be connected before the ports open, and
 * both ports must be open before the transfer starts.
 */
#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include "Story.h"

#include <fstream>
#include <sstream>

namespace tour {
namespace {

/// One end of a data call, ready to move files.
struct Computer {
    explicit Computer(Line line) : phone(line, TMediaMode::mmData) {
        port.LinkedTo = &phone;
        port.MaxReceiveSize = 4096;
        port.MaxSendSize = 4096;
        files.Transfer.LinkedTo = &port;
        // A second tour into the same folder finds the earlier container there, and this replaces
        // it.
        files.Transfer.ReceiveExistingFiles = TReceiveExistingFiles::efOverwrite;
        // Captures `this`, so a Computer must not be moved or copied once constructed.
        files.OnTransferStateEvent = [this](TObject*, TTransferState state, const WideString&,
                                            int param) {
            using enum TTransferState;
            if (state == tsSendModeEnd || state == tsReceiveModeEnd) aborted = param != 0;
        };
    }

    void GoOnLine() {
        phone.AwaitState(TCallState::csConnected);
        Check(port.Open(0));
        // Open returning 0 does not yet mean an open port, so the event loop runs until IsOpened
        // says so.
        Await("the modem's port to open", [&] { return port.IsOpened.Get(); });
    }

    Extension phone;
    QXSerialPort port;
    QXFile files;
    std::optional<bool> aborted;  ///< set when a session is over
};

std::string ContentOf(const Path& file) {
    // Copies the whole buffer into a string. An empty file gives an empty string, and so does one
    // that cannot be opened.
    return (std::ostringstream() << std::ifstream(file, std::ios::binary).rdbuf()).str();
}

std::string NameAndSize(const Path& file) {
    return file.filename().string() + " (" + std::to_string(file_size(file)) + " bytes)";
}

}  // namespace

void SendTheMessageOn(const Path& message, const Path& folder) {
    Chapter("A file transfer (QXFile, QXSerialPort)");
    const Path packed = folder / "message.BKP";
    const Path inbox = folder / "grace";
    create_directories(inbox);
    Computer reception(Reception);
    Computer grace(Grace);

    Check(reception.files.FileCompCompress(message.string(), 0, "", packed.string()));
    Tell("Reception compresses " + NameAndSize(message) + " to " + NameAndSize(packed) + ".");

    reception.phone.Dial(Grace);
    reception.GoOnLine();
    grace.GoOnLine();
    Tell("Its modem has called Grace's, and ZMODEM starts.");
    grace.files.Transfer.ReceiveFolder = inbox.string();
    // Grace listens before anything is sent, so that the start of the session is not missed.
    Check(grace.files.TransferListenMode(true));
    Check(reception.files.TransferSend(packed.string()));
    // This asks only whether both values are set, not what they are. The next line may read them
    // because of it.
    Await("the transfer to end", [&] { return reception.aborted && grace.aborted; });
    Expect(!*reception.aborted && !*grace.aborted, "the transfer to succeed");
    reception.phone.Finish();

    Check(grace.files.FileCompExpand((inbox / packed.filename()).string(), "", ""));
    Expect(ContentOf(inbox / message.filename()) == ContentOf(message), "the same message");
    Tell("Grace expands it: grace/" + message.filename().string() + " is Ada's, byte for byte.");
}

}  // namespace tour
