#pragma once

#include <marvix/drivers/exchange/Exchange.h>

#include "Frame.h"
#include "Spandsp.h"

#include <random>

namespace marvix::exchange {

/// The way from the exchange to one line, with its faults.
class Wire {
public:
    [[nodiscard]] const LineFaults& Faults() const { return FFaults; }
    void SetFaults(const LineFaults& faults);

    void Carry(Frame& frame);

    /// What arrives of a byte, if anything does.
    [[nodiscard]] std::optional<Byte> Carry(Byte byte);

    /// What the line makes up before the next byte, if anything.
    [[nodiscard]] std::optional<Byte> Stray();

private:
    bool Happens(double share);

    LineFaults FFaults;
    std::minstd_rand FChance;
    awgn_state_t FNoise{};
};

}  // namespace marvix::exchange
