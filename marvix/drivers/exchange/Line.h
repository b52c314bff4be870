/*
 * Declares an extension, which ties its calls to a desk phone, two wave devices and a wire. Its
 * list of calls decides whether it is free and whether it can turn to another call. What it says
 * in a frame is stored, so that other lines can fetch it when they listen.
 */
#pragma once

#include <marvix/platform/tapi/LineProvider.h>

#include "Call.h"
#include "DeskPhone.h"
#include "LineWave.h"
#include "Wire.h"

namespace marvix::exchange {

class Switchboard;

class Line final : public LineDevice {
public:
    Line(Switchboard& board, const AnsiString& number);
    ~Line() override;

    [[nodiscard]] LineCaps Caps() override;
    TapiResult MakeCall(const AnsiString& number, const CallParams& params, Reply reply) override;
    [[nodiscard]] std::shared_ptr<WaveDevice> Wave(WaveDirection direction) override;
    [[nodiscard]] PhoneDevice* Phone() override { return &FPhone; }

    [[nodiscard]] Switchboard& Board() const { return FBoard; }
    [[nodiscard]] exchange::Wire& Wire() { return FWire; }
    [[nodiscard]] const PartyID& Identity() const { return FIdentity; }
    void SetName(const AnsiString& name) { FIdentity.name = name; }

    [[nodiscard]] const std::vector<std::shared_ptr<Call>>& Calls() const { return FCalls; }
    // Not the opposite of Busy: this asks for calls, held ones included, while Busy asks whether
    // frames are needed. A running wave device makes a line without calls both free and busy.
    [[nodiscard]] bool IsFree() const { return FCalls.empty(); }
    Call& AddCall();
    void Remove(const Call& call);

    /// A line talks on one call at a time; turning to another holds that one.
    [[nodiscard]] bool CanTurnToAnotherCall() const;
    void HoldAll(const Call* except = nullptr);

    /// A frame: first every line speaks, then every line listens.
    [[nodiscard]] bool Busy() const;
    void Speak();
    void Listen();

private:
    void AddVoicesBeyond(Frame& heard, std::vector<const Line*>& reached) const;

    Switchboard& FBoard;
    PartyID FIdentity;
    // Adding or removing an entry invalidates iterators, so neither may happen while a loop walks
    // this list.
    std::vector<std::shared_ptr<Call>> FCalls;
    DeskPhone FPhone;
    exchange::Wire FWire;
    std::shared_ptr<LineWave> FOutput;
    std::shared_ptr<LineWave> FInput;
    Frame FSaid{};
};

}  // namespace marvix::exchange
