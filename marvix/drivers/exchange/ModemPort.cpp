/*
 * Passes bytes between a program and a call through two queues: Write fills FWritten for Take to
 * empty, and Deliver fills FArrived for Read to empty. FChanged gathers what the exchange's side
 * does until Notify, so a whole frame of bytes raises one event.
 */
#include "ModemPort.h"

namespace marvix::exchange {
namespace {

/// Small, because a fax sender allows only seconds between its last write and the modem's OK.
constexpr std::size_t WriteRoom = 256;
constexpr std::size_t ReadRoom = 4096;

/// Modems with error correction send no start and stop bits.
constexpr int DataBitsPerSecond = 33600;
// 33600 bits are 4200 bytes a second; over 50 frames a second, that is 84 bytes each.
constexpr int DataBytesPerFrame = DataBitsPerSecond / 8 / (1s / FrameTime);

}  // namespace

std::size_t ModemPort::Read(std::span<Byte> buffer) {
    const std::size_t count = std::min(buffer.size(), FArrived.size());
    std::copy_n(FArrived.begin(), count, buffer.begin());
    FArrived.erase(FArrived.begin(), FArrived.begin() + count);
    // The room made here may let a sender that was held up go on.
    if (count > 0 && FWake) FWake();
    return count;
}

std::size_t ModemPort::Write(ByteView bytes) {
    // After Unplug, bytes count as written, so the program does not wait for room that never
    // comes.
    if (!FWake) return bytes.size();
    const std::size_t count = std::min(bytes.size(), WriteRoom - FWritten.size());
    FWritten.insert(FWritten.end(), bytes.begin(), bytes.begin() + count);
    FWake();
    return count;
}

bool ModemPort::Purge(bool input, bool output) {
    if (input) FArrived.clear();
    if (output) FWritten.clear();
    if (FWake) FWake();
    return true;
}

std::optional<Byte> ModemPort::Take() {
    if (FWritten.empty()) return std::nullopt;
    const Byte byte = FWritten.front();
    FWritten.pop_front();
    FChanged = true;
    return byte;
}

void ModemPort::Deliver(ByteView bytes) {
    FArrived.insert(FArrived.end(), bytes.begin(), bytes.end());
    FChanged = true;
}

bool ModemPort::CanSendTo(const ModemPort& far) const {
    // Asked before each byte, not each delivery: at 4095 a stray and a carried byte may still
    // bring the queue to 4097.
    return !FWritten.empty() && far.FArrived.size() < ReadRoom;
}

void ModemPort::SendTo(ModemPort& far, Wire& wire) {
    for (int sent = 0; sent < DataBytesPerFrame && CanSendTo(far); ++sent) {
        if (const std::optional<Byte> stray = wire.Stray()) far.Deliver({&*stray, 1});
        if (const std::optional<Byte> byte = wire.Carry(*Take())) far.Deliver({&*byte, 1});
    }
}

void ModemPort::SendRestTo(ModemPort& far, Wire& wire) {
    while (CanSendTo(far)) {
        SendTo(far, wire);
        Notify();  // more may be waiting in front of this port
    }
    far.Notify();
}

void ModemPort::Notify() {
    // Reset before raising, so that changes made by a handler count towards the next Notify.
    if (std::exchange(FChanged, false)) Raise(OnActivity);
}

void ModemPort::Discard() {
    FChanged |= !FWritten.empty();
    FWritten.clear();
}

}  // namespace marvix::exchange
