#pragma once

// What the examples share: their command lines, and the way they end.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

/// Ends the example with the error's text unless `errorCode` is 0.
void Check(int errorCode);

/// The same, adding the device `tty` that was tried and what the system says of it, since the
/// error's text names neither. An empty `tty` adds nothing.
void Check(int errorCode, const std::string& tty);

/// The program, or one of its subcommands.
class Command {
public:
    explicit Command(const std::string& description);

    Command Subcommand(const std::string& name, const std::string& description);

    Command& Argument(const std::string& name, std::string& value, const std::string& description);
    Command& Arguments(const std::string& name, std::vector<std::string>& values,
                       const std::string& description, bool required = true);
    Command& Option(const std::string& name, std::string& value, const std::string& description);

    /// What the command does once its arguments have been read.
    Command& Does(std::function<void()> action);

    /// Runs what the command line asks for. The result is the exit status: 0, or 1 after a
    /// failure's text has gone to standard error.
    int Run(int argc, char** argv);

private:
    explicit Command(std::shared_ptr<CLI::App> app) : FApp(std::move(app)) {}

    std::shared_ptr<CLI::App> FApp;
};
