/*
 * Carries the sound of one extension through each frame. Speak gathers what the line's wave output
 * and calls say into FSaid; Listen mixes the FSaid of the lines that can be reached over calls,
 * adds progress tones, applies the wire's faults and hands the result to the wave input and the
 * calls. Because Listen reads the FSaid of other lines, it gives a mixture of old and new frames
 * unless every line has spoken first.
 */
#include "Line.h"

#include "Switchboard.h"

namespace marvix::exchange {
namespace {

constexpr DWORD NumberAndName = LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME;

}  // namespace

Line::Line(Switchboard& board, const AnsiString& number)
    : FBoard(board), FIdentity{NumberAndName, number, "Extension " + number} {
    const auto wake = [&board] { board.Wake(); };
    FOutput = std::make_shared<LineWave>("Exchange Modem " + number + " Playback", wake);
    FInput = std::make_shared<LineWave>("Exchange Modem " + number + " Record", wake);
}

Line::~Line() {
    for (const auto& call : FCalls) call->Abandon();
    // The wave devices are shared and may outlive the line. Unplugging drops their wake function,
    // which holds a bare reference to the board.
    FOutput->Unplug();
    FInput->Unplug();
}

LineCaps Line::Caps() {
    return {.name = "Exchange line " + FIdentity.number,
            .addresses = {FIdentity.number},
            .mediaModes = LINEMEDIAMODE_UNKNOWN | LINEMEDIAMODE_INTERACTIVEVOICE |
                          LINEMEDIAMODE_AUTOMATEDVOICE | LINEMEDIAMODE_DATAMODEM |
                          LINEMEDIAMODE_G3FAX,
            .digitModes = LINEDIGITMODE_DTMF,
            .callerIDFlags = NumberAndName | LINECALLPARTYID_BLOCKED,
            .calledIDFlags = NumberAndName};
}

TapiResult Line::MakeCall(const AnsiString& number, const CallParams& params, Reply reply) {
    if (!CanTurnToAnotherCall()) return LINEERR_CALLUNAVAIL;
    // Before the new call is added, or it would be put on hold along with the others.
    HoldAll();
    Call& call = AddCall();
    // Success means only that the call exists. The reply goes first, and Start then sets off the
    // dialling.
    reply.Succeed(call.shared_from_this());
    call.Start(number, params);
    return 0;
}

std::shared_ptr<WaveDevice> Line::Wave(WaveDirection direction) {
    return direction == WaveDirection::Output ? FOutput : FInput;
}

Call& Line::AddCall() {
    return *FCalls.emplace_back(std::make_shared<Call>(*this));
}

void Line::Remove(const Call& call) {
    std::erase_if(FCalls, [&](const auto& each) { return each.get() == &call; });
}

bool Line::CanTurnToAnotherCall() const {
    return std::ranges::all_of(FCalls, [](const auto& call) { return call->CanStandBack(); });
}

void Line::HoldAll(const Call* except) {
    for (const auto& call : FCalls) {
        if (call.get() != except) call->StandBack();
    }
}

bool Line::Busy() const {
    return FOutput->Busy() || FInput->Busy() ||
           std::ranges::any_of(FCalls, [](const auto& call) { return call->Busy(); });
}

void Line::Speak() {
    // Cleared first, since what the program and the calls do not fill must be silence and not the
    // previous frame.
    FSaid = {};
    FOutput->Play(FSaid);
    for (const auto& call : FCalls) call->Speak(FSaid);
}

// A line in a conference passes on to each of its far ends what the others say.
void Line::AddVoicesBeyond(Frame& heard, std::vector<const Line*>& reached) const {
    for (const auto& call : FCalls) {
        const Line* far = call->TalksTo();
        // Keeps the walk from running in circles and a line from hearing itself. If A holds a
        // conference with B and C, B starts with itself as reached, mixes in A, goes on to A's
        // calls, skips B and mixes in C.
        if (!far || std::ranges::count(reached, far) > 0) continue;
        reached.push_back(far);
        MixInto(heard, far->FSaid);
        far->AddVoicesBeyond(heard, reached);
    }
}

void Line::Listen() {
    Frame heard{};
    std::vector<const Line*> reached{this};
    AddVoicesBeyond(heard, reached);
    // Ahead of the wire, so that progress tones suffer the same noise or silence as voices do.
    for (const auto& call : FCalls) call->PlayProgress(heard);
    FWire.Carry(heard);

    FInput->Record(heard);
    for (const auto& call : FCalls) call->Listen(heard);
}

}  // namespace marvix::exchange
