#include <tests/peers/AtModem.h>

#include <algorithm>

namespace marvix::test {
namespace {

constexpr char DLE = 0x10;
constexpr char ETX = 0x03;

}  // namespace

AtModem::AtModem(ModemModel model)
    : FModel(std::move(model)), FGuardTime([this] {
          FState = State::Command;
          sentData.resize(sentData.size() - 3);
          Say("OK");
      }) {
    FPty.OnReceive([this](ByteView bytes) {
        for (const Byte byte : bytes) Take(byte);
    });
}

void AtModem::Take(Byte byte) {
    if (switchedOff || FHangingUp.IsSet()) return;
    if (FState == State::Data) return TakeData(byte);
    if (FState == State::Dialling) {
        FState = State::Command;
        offHook = false;
        return Say("NO CARRIER");
    }
    if (FState != State::Command) return TakeSound(byte);

    if (FEcho) Emit(AsText({&byte, 1}));
    if (byte != '\r') return FLine.push_back(static_cast<char>(byte));
    const std::string line = std::exchange(FLine, {});
    if (const std::size_t start = line.find("AT"); start != std::string::npos) {
        commands.push_back(line.substr(start + 2));
        if (const std::string result = Execute(commands.back()); !result.empty()) Say(result);
    }
}

void AtModem::TakeData(Byte byte) {
    sentData.push_back(byte);
    const bool guarded = Clock::now() - std::exchange(FLastData, Clock::now()) >= 1s;
    FPluses = byte != '+' ? 0 : guarded ? 1 : FPluses > 0 ? FPluses + 1 : 0;
    FGuardTime.At(FPluses == 3 ? DeadlineAfter(1s) : Never);
}

void AtModem::TakeSound(Byte byte) {
    const bool shielded = std::exchange(FAfterDle, !FAfterDle && byte == DLE);
    if (FAfterDle) return;
    if (!shielded || byte == DLE) {
        if (FState != State::Receive) played.push_back(byte);
        return;
    }
    const char ending = FState == State::Transmit ? ETX : FState == State::Receive ? '!' : '^';
    if (byte != ending) return;
    if (IsRecording()) Emit(std::string{DLE, ETX});
    FState = State::Command;
    Say("OK");
}

std::string AtModem::Execute(const std::string& command) {
    if (command.starts_with('D') || command == "A") return Connect();
    if (command == "+VCID=1" || command == "#CID=1") {
        FCallerID = command == FModel.callerIDCommand;
        return FCallerID ? "OK" : "ERROR";
    }
    if (command.starts_with("+V")) return FVoiceClass ? ExecuteVoice(command) : "ERROR";

    if (command.starts_with('E')) FEcho = command[1] == '1';
    if (command == "H0") {
        FHangingUp.After(FModel.hangUpTime);
        return "";
    }
    if (command == "+FCLASS=?") {
        Say(FModel.classes);
    } else if (command.starts_with("+FCLASS=")) {
        if (FModel.classes.find(command.substr(8)) == std::string::npos) return "ERROR";
        FVoiceClass = command.ends_with('8');
        FFormatChosen = false;
    }
    return "OK";
}

std::string AtModem::Connect() {
    offHook = dialResult.empty() || dialResult == "...";
    if (!offHook) return dialResult;
    if (dialResult.empty() && FVoiceClass) return "OK";
    FState = dialResult.empty() ? State::Data : State::Dialling;
    FLastData = Clock::now();
    return FState == State::Data ? "CONNECT 33600/V42" : "";
}

std::string AtModem::ExecuteVoice(const std::string& command) {
    if (command == "+VSM=?") {
        for (const std::string& format : FModel.voiceFormats) Say(format);
    } else if (command.starts_with("+VSM=")) {
        FFormatChosen = std::ranges::any_of(FModel.voiceFormats, [&](const std::string& format) {
            return command == "+VSM=" + format.substr(0, format.find(',')) + ",8000";
        });
    } else if (command == "+VLS=1") {
        offHook = true;
    } else if (command.starts_with("+VTS=")) {
        digits += command.substr(5);
    } else if (command == "+VTX" || command == "+VRX" || command == "+VTR") {
        if (!offHook || !FFormatChosen || (command == "+VTR" && !FModel.duplex)) return "ERROR";
        FState = command == "+VTX"   ? State::Transmit
                 : command == "+VRX" ? State::Receive
                                     : State::Duplex;
        FRecorder.After(20ms);
        return "CONNECT";
    }
    return "OK";
}

bool AtModem::IsRecording() const {
    return FState == State::Receive || FState == State::Duplex;
}

void AtModem::Record() {
    constexpr std::size_t SamplesIn20ms = 160;
    constexpr Byte Silence = 0x80;
    if (!IsRecording()) return;
    toRecord.resize(std::max(toRecord.size(), SamplesIn20ms), Silence);
    std::string line;
    for (const char sample : AsText(toRecord).substr(0, SamplesIn20ms)) {
        line.append(sample == DLE ? 2 : 1, sample);
    }
    toRecord.erase(toRecord.begin(), toRecord.begin() + SamplesIn20ms);
    Emit(line);
    FRecorder.After(20ms);
}

void AtModem::AnnounceCaller(const std::vector<std::string>& lines) {
    if (!FCallerID) return;
    for (const std::string& line : lines) Say(line);
}

void AtModem::LoseCarrier() {
    FState = State::Command;
    offHook = false;
    Say("NO CARRIER");
}

void AtModem::SendEvents(std::string_view codes) {
    for (const char code : codes) Emit(std::string{DLE, code});
}

void AtModem::Say(const std::string& line) {
    using namespace std::string_view_literals;
    if (FModel.noisy && !offHook) Emit("\xFF\0~OK?\x80\n{"sv);
    Emit("\r\n" + line + "\r\n");
}

void AtModem::Emit(std::string_view bytes) {
    if (!FModel.noisy) return FPty.Send(bytes);
    FUnsaid += bytes;
    if (!FTrickle.IsSet()) Trickle();
}

void AtModem::Trickle() {
    if (FUnsaid.empty()) return;
    FPty.Send(FUnsaid.substr(0, 1));
    FUnsaid.erase(0, 1);
    FTrickle.After(100us);
}

}  // namespace marvix::test
