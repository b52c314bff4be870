#pragma once

#include <tests/support/Files.h>
#include <tests/support/Process.h>

namespace marvix::test {

/// Two iaxmodem processes, each of which reaches the other whatever number it dials. They are soft
/// fax modems of classes 1 and 1.0 that work in real time, so they need the real clock.
///
///     IaxModems modems;
///     if (!modems.Running()) GTEST_SKIP() << modems.WhyNot();
///     UseModems({modems.Path(0), modems.Path(1)});
///
/// They give no dial tone, so they must dial blind (ATX3), and for five seconds after a hang-up
/// they refuse callers. Their ptys take many seconds' worth of page data at once, and do not tell
/// how much of it is still to be sent.
class IaxModems {
public:
    IaxModems();

    /// False only for an ordinary user on a machine without user namespaces.
    [[nodiscard]] bool Running() const { return FProcess.has_value(); }
    [[nodiscard]] static std::string WhyNot();

    /// Of modem 0 or 1.
    [[nodiscard]] std::string Path(int modem) const;
    [[nodiscard]] static std::string Number(int modem);
    [[nodiscard]] static std::string Name(int modem);

private:
    ScratchFolder FFolder;
    std::optional<Process> FProcess;
};

}  // namespace marvix::test
