#pragma once

#include <marvix/platform/base/UniqueDescriptor.h>
#include <marvix/platform/loop/Clock.h>

#include <optional>
#include <string>
#include <vector>

namespace marvix::test {

using CommandLine = std::vector<std::string>;

struct ProcessOptions {
    std::string folder;                    ///< where it starts
    std::vector<std::string> environment;  ///< "NAME=value", added to ours
    int terminal = -1;                     ///< a descriptor for its standard input and output
};

/// Another program. It is killed, with its children, when this object or this process ends.
class Process {
public:
    explicit Process(const CommandLine& command, const ProcessOptions& options = {});
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    void Signal(int number) const;

    /// Its exit status once it has ended; 128 + N after signal N.
    std::optional<int> Status();

    /// Pumps messages until it ends. This needs the real clock.
    std::optional<int> Wait(Duration timeout = 60s);

    /// Blocks until it ends.
    int Join();

    /// What it has written so far.
    [[nodiscard]] std::string Output() const;
    [[nodiscard]] std::string Errors() const;

private:
    void Reap(int options);

    UniqueDescriptor FOutput;
    UniqueDescriptor FErrors;
    int FId;
    std::optional<int> FStatus;
};

/// Runs a program to its end, on either clock, and returns its output. Throws when it fails.
std::string OutputOf(const CommandLine& command, const ProcessOptions& options = {});

/// The path of one of the package's example programs.
std::string Example(const std::string& name);
bool ExamplesAreBuilt();

}  // namespace marvix::test
