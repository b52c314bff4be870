/*
 * Forwards a call's bytes to the `Dialogue` it has borrowed, from the `Borrow` that hooks raw
 * activity to the `GiveBack` that unhooks it after one last round of writes.
 */
#include <marvix/drivers/modem/CallChannel.h>
#include <marvix/platform/base/Scope.h>

namespace marvix::modem {

void CallChannel::Borrow(Dialogue& dialogue) {
    FDialogue = &dialogue;
    dialogue.OnRawActivity = [this] { Raise(OnActivity); };
    dialogue.Device().TakeLineErrors();
    Raise(OnActivity);
}

void CallChannel::GiveBack() {
    if (!FDialogue) return;
    // While this is set, `Write` queues through `Send`, so leftovers are not refused for lack of
    // room.
    const ScopedValue lastCall(FLastCall, true);
    Raise(OnActivity);
    std::exchange(FDialogue, nullptr)->OnRawActivity = nullptr;
}

void CallChannel::Fail() {
    GiveBack();
    FFailed = true;
    Raise(OnActivity);
}

std::size_t CallChannel::Read(std::span<Byte> buffer) {
    return FDialogue ? FDialogue->ReadRaw(buffer) : 0;
}

std::size_t CallChannel::Write(ByteView bytes) {
    if (FDialogue && !FLastCall) return FDialogue->WriteRaw(bytes);
    // While raw data is withheld the bytes are dropped but counted as taken, since a modem without
    // its carrier would read them as commands.
    if (FDialogue && !FDialogue->WithholdsRaw()) FDialogue->Send(bytes);
    return bytes.size();
}

bool CallChannel::Purge(bool input, bool output) {
    return FDialogue ? FDialogue->Purge(input, output) : !FFailed;
}

DWORD CallChannel::TakeLineErrors() {
    return FDialogue ? FDialogue->Device().TakeLineErrors() : 0;
}

}  // namespace marvix::modem
