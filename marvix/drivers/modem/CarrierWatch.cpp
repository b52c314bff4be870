#include <marvix/drivers/modem/CarrierWatch.h>

#include <algorithm>

namespace marvix::modem {
namespace {

constexpr std::string_view Farewell = "\r\nNO CARRIER\r\n";
constexpr Duration Silence = 500ms;

}  // namespace

CarrierWatch::CarrierWatch(Dialogue& dialogue, std::function<void()> onLost)
    : FDialogue(dialogue), FOnLost(std::move(onLost)) {
    dialogue.OnRaw = [this](ByteView bytes) { Overhear(bytes); };
    CheckLine();
}

void CarrierWatch::CheckLine() {
    if (FDialogue.Device().ControlLines().carrier) {
        FLineWorks = true;
        FVerdict.Cancel();
    } else if (FLineWorks && !FVerdict.IsSet()) {
        FVerdict.After(Silence);
    }
    FPoll.After(250ms);
}

void CarrierWatch::Overhear(ByteView bytes) {
    if (FLineWorks) return;
    FTail += AsText(bytes.last(std::min(bytes.size(), Farewell.size())));
    FTail.erase(0, FTail.size() - std::min(FTail.size(), Farewell.size()));
    FVerdict.At(FTail == Farewell ? DeadlineAfter(Silence) : Never);
}

void CarrierWatch::Conclude() {
    if (!FLineWorks && FDialogue.Congested()) return FVerdict.After(Silence);
    Raise(FOnLost);
}

}  // namespace marvix::modem
