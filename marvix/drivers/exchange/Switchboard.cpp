#include "Switchboard.h"

namespace marvix::exchange {
namespace {

/// Detectors only know that a tone has ended when they have heard some silence.
constexpr int FramesOfQuiet = 5;

/// After a longer stall, lost time is not made up: no program could feed frames in such a burst.
constexpr Duration MostLag = 200ms;

}  // namespace

AnsiString KeysOf(AnsiString dialString) {
    std::erase_if(dialString,
                  [](char key) { return (key < '0' || key > '9') && key != '*' && key != '#'; });
    return dialString;
}

Switchboard::Switchboard(int lines) {
    for (int line = 0; line < lines; ++line) {
        FLines.push_back(std::make_unique<Line>(*this, Exchange::NumberOf(line)));
    }
}

Line* Switchboard::Find(const AnsiString& number) const {
    for (const auto& line : FLines) {
        if (line->Identity().number == number) return line.get();
    }
    return nullptr;
}

Call* Switchboard::RingingCall() const {
    for (const auto& line : FLines) {
        for (const auto& call : line->Calls()) {
            if (call->CanBePickedUp()) return call.get();
        }
    }
    return nullptr;
}

void Switchboard::Wake() {
    FIdleFrames = 0;
    if (!FNextBeat.IsSet()) FNextBeat.At(FDue = Clock::now() + FrameTime);
}

void Switchboard::Beat() {
    FNextBeat.At(FDue = std::max(FDue + FrameTime, Clock::now() - MostLag));
    for (const auto& line : FLines) line->Speak();
    for (const auto& line : FLines) line->Listen();

    const bool busy = std::ranges::any_of(FLines, [](const auto& line) { return line->Busy(); });
    FIdleFrames = busy ? 0 : FIdleFrames + 1;
    if (FIdleFrames > FramesOfQuiet) FNextBeat.Cancel();
}

}  // namespace marvix::exchange
