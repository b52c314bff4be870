/*
 * Turns the library's error codes into exceptions and wraps the command-line parser for the
 * example programs. Check throws on any code but 0. The builder calls register arguments and
 * actions with the parser, and Command::Run then parses, which also runs the chosen action. An
 * exception from the action and one from an event handler both end up in the same lambda in Run,
 * which prints the text and makes the exit status 1.
 */
#include "CommandLine.h"

#include <marvix/foundation/Errors.h>
#include <marvix/platform/loop/Application.h>

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

/// Why `tty` could not be used. The example looks for itself, because the library only knows that
/// it failed.
std::string Trouble(const std::string& tty) {
    // O_NONBLOCK keeps the open from waiting for a carrier on a modem line, and O_NOCTTY keeps the
    // device from becoming the controlling terminal.
    const int device = open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
        const int number = errno;
        return std::strerror(number) +
               std::string(number == EACCES ? " (is the user in the group dialout?)" : "");
    }
    int exclusive = 0;
    ioctl(device, TIOCGEXCL, &exclusive);
    const bool terminal = isatty(device);
    // A device in exclusive mode counts as taken without trying the lock. A lock that is obtained
    // lasts only until the close below.
    const bool free = !exclusive && flock(device, LOCK_EX | LOCK_NB) == 0;
    close(device);
    if (!terminal) return "not a terminal";
    return free ? "no modem answers on it" : "in use by another program";
}

}  // namespace

void Check(int errorCode) {
    if (errorCode != 0) throw std::runtime_error(marvix::gfErrorText(errorCode));
}

void Check(int errorCode, const std::string& tty) {
    if (errorCode == 0 || tty.empty()) return Check(errorCode);
    throw std::runtime_error(marvix::gfErrorText(errorCode) + " " + tty + ": " + Trouble(tty) +
                             ".");
}

Command::Command(const std::string& description) : FApp(std::make_shared<CLI::App>(description)) {}

Command Command::Subcommand(const std::string& name, const std::string& description) {
    FApp->require_subcommand(1);
    // The new pointer refers to the subcommand but shares ownership of FApp, so the parent parser
    // lives as long as the returned Command does.
    return Command(std::shared_ptr<CLI::App>(FApp, FApp->add_subcommand(name, description)));
}

Command& Command::Argument(const std::string& name, std::string& value,
                           const std::string& description) {
    // The parser keeps a reference to `value` and fills it in during Run, so the string must
    // outlive that call.
    FApp->add_option(name, value, description)->required();
    return *this;
}

Command& Command::Arguments(const std::string& name, std::vector<std::string>& values,
                            const std::string& description, bool required) {
    FApp->add_option(name, values, description)->required(required);
    return *this;
}

Command& Command::Option(const std::string& name, std::string& value,
                         const std::string& description) {
    FApp->add_option(name, value, description);
    return *this;
}

Command& Command::Does(std::function<void()> action) {
    FApp->callback(std::move(action));
    return *this;
}

int Command::Run(int argc, char** argv) {
    // A Check that fails inside an event handler ends the example too.
    int status = 0;
    const auto fail = [&](marvix::TObject*, const std::exception& exception) {
        // Only the first failure is printed, but each one asks the event loop to end.
        if (std::exchange(status, 1) == 0) std::cerr << exception.what() << '\n';
        marvix::Application.Terminate();
    };
    const marvix::ScopedValue handler(marvix::Application.OnException, fail);
    try {
        FApp->parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help also arrives as a ParseError, with exit code 0. The parser's other
        // codes all become 1.
        return FApp->exit(error) == 0 ? 0 : 1;
    } catch (const std::exception& exception) {
        fail(nullptr, exception);
    }
    return status;
}
