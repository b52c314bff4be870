/*
 * Plays a modem from a script, following just enough of the class 1 commands to tell commands from
 * data. Take gathers bytes up to a carriage return in command mode, and up to DLE ETX otherwise.
 * Execute chooses the usual answer and the next mode, and Answer lets a scripted reply replace
 * both. Commands, frames and data are recorded for the test.
 */
#include <tests/peers/ScriptedModem.h>

namespace marvix::test {
namespace {

constexpr const char* Ok = "\r\nOK\r\n";
constexpr const char* Connect = "\r\nCONNECT\r\n";

std::string TakeFirst(std::deque<std::string>& queue) {
    if (queue.empty()) return {};
    std::string first = std::move(queue.front());
    queue.pop_front();
    return first;
}

}  // namespace

void ScriptedModem::Take(char byte) {
    if (FMode == Mode::Command) {
        if (echo) Say({&byte, 1});
        if (byte != '\r') return FTaken.push_back(byte);
        const std::string line = std::exchange(FTaken, {});
        if (const std::size_t start = line.find("AT"); start != line.npos)
            Execute(line.substr(start));
        return;
    }

    // True for a byte behind an unpaired DLE. In DLE DLE ETX the second DLE is itself escaped, so
    // the ETX is data and not the end mark.
    const bool escaped = std::exchange(FAfterDle, byte == '\x10' && !FAfterDle);
    if (!escaped || byte != '\x03') return FTaken.push_back(byte);
    // Drops the DLE of the end mark, which was stored before the ETX came.
    FTaken.pop_back();
    const bool isFrame = FMode == Mode::Frame;
    // The control byte 03 has the final bit clear, so another frame follows and the modem stays in
    // frame mode.
    const bool moreFrames = isFrame && FTaken.starts_with("\xFF\x03");
    (isFrame ? frames : data).push_back(std::exchange(FTaken, {}));
    if (!moreFrames) FMode = Mode::Command;
    Answer(isFrame ? "FRAME" : "PAGE", moreFrames ? Connect : Ok);
}

void ScriptedModem::Execute(const std::string& command) {
    commands.push_back(command);
    if (command.find("E0") != command.npos) echo = false;
    if (command == "AT+FRM=?") return Answer(command, std::string("\r\n24,48,72,96,121,145") + Ok);
    if (command.starts_with("ATD") || command.starts_with("AT+FR")) {
        // An empty queue gives an empty answer, which is silence on the line. The entry is used up
        // even when `answers` has a reply that is said instead.
        return Answer(command, TakeFirst(heard));
    }
    // The mode is set before answering, so that a scripted refusal can take it back.
    if (command == "ATA" || command == "AT+FTH=3") FMode = Mode::Frame;
    if (command == "AT+FDT" || command.starts_with("AT+FTM=")) FMode = Mode::Data;
    Answer(command, FMode == Mode::Command ? Ok : Connect);
}

void ScriptedModem::Answer(const std::string& command, const std::string& usual) {
    for (auto& [start, queue] : answers) {
        if (!command.starts_with(start) || queue.empty()) continue;
        const std::string answer = TakeFirst(queue);
        // Without CONNECT the other side goes on with commands, which must not be gathered as
        // frame or page data.
        if (answer.find("CONNECT") == answer.npos) FMode = Mode::Command;
        return Say(answer);
    }
    Say(usual);
}

}  // namespace marvix::test
