// Sends AT commands to the modem on COM1 and prints its answers.

#include <marvix/package/Devices.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include "CommandLine.h"

#include <iostream>
#include <sstream>

using namespace marvix;

namespace {

// The modem ends its lines with \r\n and getline removes only the \n, so Trim takes off the \r.
// Blank lines are dropped.
void PrintLines(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!Trim(line).empty()) std::cout << Trim(line) << '\n' << std::flush;
    }
}

void Chat(const std::vector<std::string>& commands) {
    QXSerialPort port;
    int id = 0;
    // The line feed put in front makes a result count only at the start of a line. CONNECT has no
    // line end, because a speed may follow it on the same line.
    for (const char* result : {"OK\r\n", "ERROR\r\n", "CONNECT", "BUSY\r\n", "NO CARRIER\r\n",
                               "NO DIALTONE\r\n", "NO ANSWER\r\n"}) {
        Check(port.AddResponse(++id, 65536, std::string("\n") + result, true));
    }
    Check(port.Open(0), ComPortDevice(1));

    for (const std::string& command : commands) {
        // Commands that dial or answer get 90 seconds instead of 5; "atd123" counts, whatever its
        // case.
        const bool placesCall =
            UpperCase(command).starts_with("ATD") || UpperCase(command) == "ATA";
        std::string answer;
        TWaitResult result{};
        Check(port.SendString(command + '\r'));
        // After the loop above `id` is 7, the number of the last response added.
        Check(port.WaitResponse(answer, id, placesCall ? 90'000 : 5'000, result));
        PrintLines(answer);
        // Thrown after printing, so whatever did arrive before the timeout is still shown.
        if (result == TWaitResult::wrTimeOut) throw Exception("No answer to " + command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> commands;
    return Command("Sends AT commands to the modem on COM1, which MARVIX_COM1 can name.")
        .Arguments("COMMAND", commands, "for example ATI3 or AT+FCLASS=?")
        .Does([&] { Chat(commands); })
        .Run(argc, argv);
}
