/*
 * Applies a line's faults to the sound and bytes that pass over it. SetFaults seeds one generator,
 * from which the byte faults and the seed of the noise are drawn, so the same seed and order of
 * calls give the same faults.
 */
#include "Wire.h"

namespace marvix::exchange {

void Wire::SetFaults(const LineFaults& faults) {
    FFaults = faults;
    // Through a sequence, or the first draws from a small seed would all be close to 0.
    std::seed_seq seeds{faults.seed};
    FChance.seed(seeds);
    if (faults.noiseDbm0) {
        awgn_init_dbm0(&FNoise, static_cast<int>(FChance() % 50000),
                       static_cast<float>(*faults.noiseDbm0));
    }
}

void Wire::Carry(Frame& frame) {
    if (FFaults.silent) frame = {};
    // Noise comes after silencing, so a silent line can still hiss.
    if (!FFaults.noiseDbm0) return;
    for (Sample& sample : frame) sample = Clip(sample + awgn(&FNoise));
}

std::optional<Byte> Wire::Carry(Byte byte) {
    if (FFaults.silent || Happens(FFaults.lostBytes)) return std::nullopt;
    // Flips exactly one of the eight bits.
    if (Happens(FFaults.damagedBytes)) byte ^= 1 << FChance() % 8;
    return byte;
}

std::optional<Byte> Wire::Stray() {
    if (FFaults.silent || !Happens(FFaults.insertedBytes)) return std::nullopt;
    return static_cast<Byte>(FChance());
}

bool Wire::Happens(double share) {
    return share > 0 && static_cast<double>(FChance()) <= share * std::minstd_rand::max();
}

}  // namespace marvix::exchange
