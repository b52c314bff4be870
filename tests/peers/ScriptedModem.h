#pragma once

#include <tests/peers/SimulatedModem.h>

#include <deque>
#include <map>

namespace marvix::test {

/// A fax modem for what no working one would say. Left alone it accepts every command, transmits
/// whatever it is given, and hears nothing from the line.
class ScriptedModem final : public SimulatedModem {
public:
    /// The answers to the commands that begin with a key, one for each time; for page data, "PAGE".
    std::map<std::string, std::deque<std::string>> answers;

    /// The answers to dialling, AT+FRH and AT+FRM, one after the other.
    std::deque<std::string> heard;

    bool echo = false;

    std::vector<std::string> commands;
    std::vector<std::string> frames;  ///< still shielded, without the end mark
    std::vector<std::string> data;    ///< training checks and pages, likewise

private:
    enum class Mode { Command, Frame, Data };

    void Take(char byte) override;
    void Execute(const std::string& command);
    void Answer(const std::string& command, const std::string& usual);

    Mode FMode = Mode::Command;
    std::string FTaken;
    bool FAfterDle = false;
};

}  // namespace marvix::test
