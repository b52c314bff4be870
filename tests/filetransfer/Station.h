#pragma once

#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/filetransfer/zmodem/Framing.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <tests/filetransfer/Wire.h>
#include <tests/support/Testing.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace marvix::test {

/// A QXFile on its port, with a folder to receive into and a record of what it reported.
struct Station {
    Station() {
        port->MaxReceiveSize = port->MaxSendSize = 2048;
        port->OnReceiveData = [this](TObject*, void* data, int size, HWND&) {
            passedOn.append(static_cast<const char*>(data), size);
        };
        port->MonitorReceiveData = false;
        file->Transfer.LinkedTo = port.get();
        file->Transfer.ReceiveFolder = inbox.Path();
        file->OnTransferStateEvent = [this](TObject*, TTransferState state, const WideString& name,
                                            int param) { Record(state, name, param); };
        file->OnTransferProgress = [this](TObject*, TTransferOperation, const WideString&,
                                          auto... figures) {
            progress.push_back({figures...});
            Raise(onEvent);
        };
    }

    /// As in "Error a.txt 600": the state, then the file's name and the parameter if there are any.
    void Record(TTransferState state, const WideString& name, int param) {
        constexpr const char* Names[] = {
            "Idle",    "Listen",    "SendStart", "SendBegin", "Skipped",  "ResumeAt", "SendDone",
            "SendEnd", "RecvStart", "RecvBegin", "BadPacket", "RecvDone", "RecvEnd",  "Error"};
        std::string event = Names[static_cast<int>(state)];
        if (!name.empty()) event += " " + QXFile::UNICODEFileExtractName(name).ToAnsi();
        if (param != 0) event += " " + std::to_string(param);
        if (event.starts_with("SendEnd") || event.starts_with("RecvEnd")) ++sessionsEnded;
        events.push_back(event);
        Raise(onEvent);
    }

    [[nodiscard]] bool RunToEnd(Duration limit = 60s) {
        const int before = sessionsEnded;
        return Application.RunUntil([&] { return sessionsEnded > before; }, limit);
    }

    /// Whether the port is as the application had it.
    [[nodiscard]] bool PortIsGivenBack() {
        char text[] = "rz\r";
        HWND display = 0;
        Raise(port->OnReceiveData, nullptr, text, 3, display);
        return passedOn.ends_with(text) && !port->MonitorReceiveData && !port->TimerEnabled;
    }

    ScratchFolder inbox;
    std::vector<std::string> events;
    std::vector<std::array<int, 5>> progress;  ///< index, bytes, percent, total bytes and percent
    int sessionsEnded = 0;
    std::string passedOn;
    std::function<void()> onEvent;
    std::unique_ptr<QXSerialPort> port = std::make_unique<QXSerialPort>();
    std::unique_ptr<QXFile> file = std::make_unique<QXFile>();
};

inline void SetModified(const std::string& path, std::time_t time) {
    const timespec times[] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

inline std::time_t Modified(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mtime;
}

/// A station whose remote is the test, for what no real remote does on demand.
class Scripted : public VirtualTime, protected Wire, protected Station {
protected:
    using enum zmodem::FrameType;
    using enum zmodem::FrameEnd;

    Scripted() { EXPECT_EQ(port->Open(0), 0); }

    static std::string Hex(zmodem::FrameType type, int position = 0) {
        return std::string(AsText(zmodem::HexHeader({type, position})));
    }
    static std::string Bin(zmodem::FrameType type, int position = 0) {
        return std::string(AsText(zmodem::BinaryHeader({type, position})));
    }
    static std::string Sub(std::string_view data, zmodem::FrameEnd end) {
        return std::string(AsText(zmodem::Subpacket(AsBytes(data), end)));
    }
    static std::string Damaged(std::string bytes, std::size_t at) {
        bytes[at] ^= 1;
        return bytes;
    }

    /// What the station says to `bytes`.
    std::string Answer(std::string_view bytes) {
        Send(AsBytes(bytes));
        return During(200ms);
    }

    std::string During(Duration interval) {
        Application.RunFor(interval);
        return Take();
    }

    const std::string abort = std::string(8, '\x18') + std::string(8, '\b');
    const std::string request =
        "rz\r**\x18"
        "B00000000000000\r\x8A\x11";
    const std::string ready = Hex(ZRINIT, 0x17000000);
};

}  // namespace marvix::test
