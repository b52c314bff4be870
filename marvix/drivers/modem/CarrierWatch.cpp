/*
 * Decides when a data call has ended, from a poll of the carrier line and a scan of the passing
 * bytes. Both lead to `Doubt`, which stops raw writes and starts a countdown. Unless the doubt is
 * lifted in time, `Conclude` reports the loss.
 */
#include <marvix/drivers/modem/CarrierWatch.h>

#include <algorithm>

namespace marvix::modem {
namespace {

constexpr std::string_view Farewell = "\r\nNO CARRIER\r\n";
constexpr std::string_view Replies[] = {Farewell, "\r\nOK\r\n", "\r\nERROR\r\n", "\r\nRING\r\n"};
constexpr Duration Silence = 500ms;

}  // namespace

CarrierWatch::CarrierWatch(Dialogue& dialogue, std::function<void()> onLost)
    : FDialogue(dialogue), FOnLost(std::move(onLost)) {
    dialogue.OnRaw = [this](ByteView bytes) { Overhear(bytes); };
    CheckLine();
}

CarrierWatch::~CarrierWatch() {
    FDialogue.OnRaw = nullptr;
    FDialogue.WithholdRaw(false);
}

void CarrierWatch::CheckLine() {
    if (FDialogue.Device().ControlLines().carrier) {
        FLineWorks = true;
        Doubt(false);
    } else if (FLineWorks && !FVerdict.IsSet()) {
        // Reached only while no verdict is pending; a poll every 250 ms would otherwise keep
        // pushing the 500 ms deadline back.
        Doubt(true);
    }
    FPoll.After(250ms);
}

void CarrierWatch::Overhear(ByteView bytes) {
    for (const char next : AsText(bytes)) Follow(next);
    if (!FLineWorks) return Doubt(FHeardFarewell);
    if (FHeardFarewell) CheckLine();
}

void CarrierWatch::Follow(char next) {
    if (FTail.size() == Farewell.size()) FTail.erase(0, 1);
    FTail += next;
    const auto begun = [this](std::string_view reply) { return reply.starts_with(FTail); };
    // After the farewell, "\r\nOK" can still grow into a reply and keeps the flag, while "\r\nOX"
    // cannot and clears it.
    FHeardFarewell = FTail == Farewell || (FHeardFarewell && std::ranges::any_of(Replies, begun));
    if (FHeardFarewell && std::ranges::count(Replies, FTail) != 0) FTail.clear();
}

void CarrierWatch::Doubt(bool doubt) {
    FDialogue.WithholdRaw(doubt);
    FVerdict.At(doubt ? DeadlineAfter(Silence) : Never);
}

void CarrierWatch::Conclude() {
    // With the hold full, unread data may still wait in the device, so silence proves nothing yet.
    if (!FLineWorks && FDialogue.Congested()) return FVerdict.After(Silence);
    Raise(FOnLost);
}

}  // namespace marvix::modem
