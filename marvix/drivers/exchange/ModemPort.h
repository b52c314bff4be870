#pragma once

#include <marvix/platform/comm/ByteChannel.h>

#include "Wire.h"

#include <deque>

namespace marvix::exchange {

/// The serial side of a call's modem: a program at one end, the exchange at the other.
class ModemPort final : public ByteChannel {
public:
    /// `wake` is called when the program has given the exchange something to do.
    explicit ModemPort(std::function<void()> wake) : FWake(std::move(wake)) {}

    std::size_t Read(std::span<Byte> buffer) override;
    std::size_t Write(ByteView bytes) override;
    std::size_t Unsent() override { return FWritten.size(); }
    bool Purge(bool input, bool output) override;

    /// The next byte that the program wrote.
    [[nodiscard]] std::optional<Byte> Take();
    void Deliver(ByteView bytes);

    /// One frame's worth of a data call. A far end that does not read holds this one up, as the
    /// flow control of two modems would.
    void SendTo(ModemPort& far, Wire& wire);
    [[nodiscard]] bool CanSendTo(const ModemPort& far) const;

    /// Before a hang-up: all that the program has written, as far as the far end has room.
    void SendRestTo(ModemPort& far, Wire& wire);

    /// Tells the program if anything was taken or delivered since the last time.
    void Notify();

    /// The call is over: what is written from now on goes nowhere.
    void Unplug() {
        FWake = nullptr;
        Discard();
    }
    void Discard();

private:
    std::function<void()> FWake;
    std::deque<Byte> FWritten;
    std::deque<Byte> FArrived;
    bool FChanged = false;
};

}  // namespace marvix::exchange
