#pragma once

#include <tests/support/Files.h>
#include <tests/support/Process.h>

namespace marvix::test {

/// A sound server of the test's own, whose input hears its output. It needs the real clock.
///
/// While it exists, it is the only sound card, ALSA's "default", for this process and for the
/// programs that it starts.
class PulseAudio {
public:
    /// The server works in mono at `rate`, and converts what comes in another format.
    explicit PulseAudio(int rate = 48000);
    PulseAudio(const PulseAudio&) = delete;
    PulseAudio& operator=(const PulseAudio&) = delete;
    ~PulseAudio();

    /// Makes the device disappear under its users.
    void Kill() { FServer.reset(); }

private:
    ScratchFolder FFolder;
    std::optional<Process> FServer;
};

}  // namespace marvix::test
