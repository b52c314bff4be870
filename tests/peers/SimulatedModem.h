#pragma once

#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/loop/Devices.h>

#include <tests/support/Pty.h>

#include <string>
#include <vector>

namespace marvix::test {

/// The serial side of a modem that lives in this process. It works on either clock.
class SimulatedModem : public ByteChannel {
public:
    std::size_t Read(std::span<Byte> buffer) override;
    std::size_t Write(ByteView bytes) override;
    bool Purge(bool input, bool output) override;

    /// Puts the modem behind a pseudo-terminal, for as long as it lives, and returns the path.
    std::string OnPty();

    bool mute = false;     ///< it takes bytes and says nothing
    bool stalled = false;  ///< it takes no bytes
    /// What it says arrives in pieces of this size, with pauses between them.
    std::size_t pieceSize = 512;
    Duration latency = 10ms;

protected:
    virtual void Take(char byte) = 0;

    void Say(std::string_view text);
    void SayLine(const std::string& text) { Say("\r\n" + text + "\r\n"); }
    /// It neither works nor speaks for a while.
    void Pause(Duration interval) { FWork.After(interval); }

private:
    void Work();

    std::string FWritten;
    std::string FUnsaid;
    std::string FArrived;
    Alarm FWork{[this] { Work(); }};
    std::optional<Pty> FPty;
};

/// Makes the modems the machine's lines. Such a line never rings: dialling or picking up in mmFax
/// hands its modem over, and that is all it can do.
void UseSimulatedModems(const std::vector<std::shared_ptr<SimulatedModem>>& modems);

}  // namespace marvix::test
