/*
 * Runs a program as a child whose output goes to memory files instead of pipes, so it does not
 * stall when nobody reads. The constructor makes both files before it forks, which is how parent
 * and child come to share them. FStatus stays empty until waitpid has collected the child; Status,
 * Wait, Join and the destructor get there through Reap.
 */
#include <marvix/platform/loop/Application.h>

#include <tests/support/Files.h>
#include <tests/support/Process.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace marvix::test {
namespace {

// The command and options are copies of its own, since putenv keeps pointers into the strings and
// execvp wants writable ones.
[[noreturn]] void Become(CommandLine command, ProcessOptions options, int output, int errors) {
    // The new process group has the child's own number, so kill(-FId) reaches its children as
    // well.
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(options.terminal >= 0 ? options.terminal : open("/dev/null", O_RDONLY), STDIN_FILENO);
    dup2(options.terminal >= 0 ? options.terminal : output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    for (std::string& setting : options.environment) putenv(setting.data());

    std::vector<char*> arguments;
    for (std::string& argument : command) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    if (options.folder.empty() || chdir(options.folder.c_str()) == 0) {
        execvp(arguments[0], arguments.data());
    }
    perror(arguments[0]);
    // _exit runs no exit handlers and flushes no stream buffers that were inherited from the
    // parent.
    _exit(127);
}

// Opening the /proc entry gives a new read position at the start, so reading does not move the
// place where the child writes next.
std::string ContentOf(const UniqueDescriptor& file) {
    return ReadText("/proc/self/fd/" + std::to_string(file.Get()));
}

}  // namespace

Process::Process(const CommandLine& command, const ProcessOptions& options)
    : FOutput(memfd_create("output", MFD_CLOEXEC)),
      FErrors(memfd_create("errors", MFD_CLOEXEC)),
      FId(fork()) {
    if (FId < 0) throw std::runtime_error("Cannot start " + command.front());
    if (FId == 0) Become(command, options, FOutput.Get(), FErrors.Get());
}

Process::~Process() {
    kill(-FId, SIGKILL);
    Signal(SIGKILL);  // it may not have its own group yet
    Join();
}

void Process::Signal(int number) const {
    // Once the child has been collected, the kernel may give its number to another process.
    if (!FStatus) kill(FId, number);
}

void Process::Reap(int options) {
    int status = 0;
    if (FStatus || waitpid(FId, &status, options) != FId) return;
    // A program that SIGTERM (15) has ended gives 143.
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> Process::Status() {
    Reap(WNOHANG);
    return FStatus;
}

std::optional<int> Process::Wait(Duration timeout) {
    const TimePoint deadline = DeadlineAfter(timeout);
    while (!Status() && Clock::now() < deadline) Application.HandleMessage(10ms);
    return FStatus;
}

int Process::Join() {
    while (!FStatus) Reap(0);
    return *FStatus;
}

std::string Process::Output() const {
    return ContentOf(FOutput);
}

std::string Process::Errors() const {
    return ContentOf(FErrors);
}

std::string OutputOf(const CommandLine& command, const ProcessOptions& options) {
    Process process(command, options);
    if (const int status = process.Join(); status != 0) {
        throw std::runtime_error(command.front() + " ended with " + std::to_string(status) + ": " +
                                 process.Errors() + process.Output());
    }
    return process.Output();
}

std::string Example(const std::string& name) {
    return MARVIX_EXAMPLES_DIR "/" + name;
}

bool ExamplesAreBuilt() {
    return MARVIX_EXAMPLES;
}

}  // namespace marvix::test
