/*
 * Carries bytes from one pseudo-terminal to the other, at once or at the pace of a serial line.
 * Carry lets the test tamper with what arrives, then sends it on or queues it for Deliver, which
 * an alarm repeats until the queue is empty.
 */
#include <tests/peers/NullModem.h>

#include <fcntl.h>

#include <algorithm>

namespace marvix::test {

NullModem::Lane::Lane(Pty& from, Pty& to, int bitRate) : FTo(to), FBitRate(bitRate) {
    from.OnReceive([this](ByteView bytes) { Carry(bytes); });
}

void NullModem::Lane::Carry(ByteView bytes) {
    Bytes carried(bytes.begin(), bytes.end());
    if (tamper) tamper(carried, FCount);
    // Counts the bytes as they were sent, so offsets stay right when tampering changes the length.
    FCount += bytes.size();
    if (FBitRate == 0) return FTo.Send(carried);

    if (FUnderway.empty()) {
        // Each burst restarts the clock, or the idle time before it would count as time to send
        // in.
        FBusySince = Clock::now();
        FDelivered = 0;
        FNextByte.After(1ms);
    }
    Append(FUnderway, carried);
}

void NullModem::Lane::Deliver() {
    // Reckoned from the start of the burst, so that late alarms and rounding do not add up. At
    // 9600 bit/s, 4 bytes are due after 5 ms and 9 after 10 ms.
    const std::size_t due = (Clock::now() - FBusySince) * (FBitRate / 10) / 1s;
    const std::size_t count = std::min(due - FDelivered, FUnderway.size());
    FTo.Send(ByteView(FUnderway).first(count));
    FUnderway.erase(FUnderway.begin(), FUnderway.begin() + static_cast<std::ptrdiff_t>(count));
    FDelivered += count;
    if (!FUnderway.empty()) FNextByte.After(1ms);
}

UniqueDescriptor NullModem::Open(const Pty& end) {
    return UniqueDescriptor(open(end.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
}

}  // namespace marvix::test
