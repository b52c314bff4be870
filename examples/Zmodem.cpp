/*
 * Sends files or waits for them in one ZMODEM session over a serial port. Both subcommands pass
 * RunSession a function that starts their direction. RunSession opens the port, links the file
 * component to it, calls that function and then runs the event loop until FollowSession sees the
 * session end.
 */
#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include "CommandLine.h"

#include <filesystem>
#include <iostream>

using namespace marvix;

namespace {

void ShowProgress(TObject*, TTransferOperation, const WideString& name, int, int bytes, int percent,
                  int, int) {
    std::cout << '\r' << name << ": " << bytes << " bytes, " << percent
              << (percent < 100 ? "%" : "%\n") << std::flush;
}

void FollowSession(TObject*, TTransferState state, const WideString& name, int param) {
    using enum TTransferState;
    // A file can be skipped by either side: the remote one declines it, or a receive begins with a
    // parameter other than 0.
    if (state == tsFileSendRemoteSkipped || (state == tsFileReceiveBegin && param != 0)) {
        std::cout << "\rSkipping " << name << '\n';
    }
    // The exception leaves an event handler, so it reaches the OnException handler of
    // Command::Run, which prints it and ends the loop.
    if (state == tsError) Check(param);
    if (state == tsSendModeEnd || state == tsReceiveModeEnd) Application.Terminate();
}

void RunSession(const std::function<void(QXFile&)>& start) {
    QXSerialPort port;  // COM1 at 115200 bit/s, unless ManualSettings say otherwise
    port.MaxReceiveSize = port.MaxSendSize = 4096;
    Check(port.Open(0));

    QXFile file;
    // The link and the handlers must be in place before `start` begins the session.
    file.Transfer.LinkedTo = &port;
    file.OnTransferProgress = ShowProgress;
    file.OnTransferStateEvent = FollowSession;
    start(file);
    Application.Run();
}

void Send(const std::vector<std::string>& files) {
    std::string list;
    // All names are checked before the port is opened, so one wrong name stops the whole transfer.
    for (const std::string& name : files) {
        // TransferSend would leave it out without a word.
        if (!std::filesystem::is_regular_file(name)) {
            throw std::runtime_error(name + ": " + gfErrorText(errors::FileNotFound));
        }
        // Each path is followed by a bar: a.bin and b.bin in /tmp give "/tmp/a.bin|/tmp/b.bin|".
        list += std::filesystem::absolute(name).string() + '|';
    }
    RunSession([&](QXFile& file) { Check(file.TransferSend(list)); });
}

void Receive(const std::string& folder) {
    std::filesystem::create_directories(folder);
    RunSession([&](QXFile& file) {
        // Set before listening, so that the first file already goes to the right folder.
        file.Transfer.ReceiveFolder = folder;
        Check(file.TransferListenMode(true));
        std::cout << "Waiting for a sender" << std::endl;
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string folder;
    Command program("One ZMODEM transfer on COM1 (the tty in MARVIX_COM1) at 115200 bit/s.");
    program.Subcommand("send", "Send files")
        .Arguments("FILE", files, "The files; empty ones are left out")
        .Does([&] { Send(files); });
    program.Subcommand("receive", "Wait for a sender and take its files")
        .Argument("FOLDER", folder, "Where the files go")
        .Does([&] { Receive(folder); });
    return program.Run(argc, argv);
}
