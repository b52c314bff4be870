#pragma once

#include <marvix/platform/base/UniqueDescriptor.h>

#include <tests/support/Pty.h>

namespace marvix::test {

/// A cable between two pseudo-terminals, for a port or another program at either end.
class NullModem {
public:
    /// One of its two directions.
    class Lane {
    public:
        Lane(Pty& from, Pty& to, int bitRate);

        /// May change what passes. `offset` counts the bytes that were sent before these.
        std::function<void(Bytes& bytes, std::size_t offset)> tamper;

    private:
        void Carry(ByteView bytes);
        void Deliver();

        Pty& FTo;
        int FBitRate;
        std::size_t FCount = 0;
        Bytes FUnderway;
        TimePoint FBusySince;
        std::size_t FDelivered = 0;
        Alarm FNextByte{[this] { Deliver(); }};
    };

    /// With a `bitRate`, each byte takes the time of ten bits.
    explicit NullModem(int bitRate = 0) : toFar(near, far, bitRate), toNear(far, near, bitRate) {}

    /// Opens an end as the terminal of a Process.
    static UniqueDescriptor Open(const Pty& end);

    Pty near;
    Pty far;
    Lane toFar;
    Lane toNear;
};

}  // namespace marvix::test
