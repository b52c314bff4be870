#pragma once

#include <marvix/drivers/modem/ModemCall.h>
#include <marvix/drivers/modem/Setup.h>
#include <marvix/drivers/modem/Voice.h>

namespace marvix::modem {

/// One line for each of these AT modems. No device is opened before a line is asked about.
[[nodiscard]] std::shared_ptr<LineProvider> MakeProvider(const std::vector<std::string>& ttys);

/// A modem and its telephone line. The tty is held only while the line is open.
class ModemLine final : public LineDevice {
public:
    explicit ModemLine(std::string path) : FPath(std::move(path)) {}
    ~ModemLine() override { Release(); }

    [[nodiscard]] LineCaps Caps() override;
    TapiResult Open() override;
    void Close() override;
    void Configure(const ModemConfig& config) override;
    TapiResult MakeCall(const AnsiString& number, const CallParams& params, Reply reply) override;
    [[nodiscard]] std::shared_ptr<WaveDevice> Wave(WaveDirection direction) override;

    // For its call

    [[nodiscard]] Dialogue& Talk() { return *FDialogue; }
    [[nodiscard]] Voice& Sound() { return *FVoice; }
    [[nodiscard]] const Abilities& Can() const { return FAbilities; }
    [[nodiscard]] const ModemConfig& Config() const { return FConfig; }
    void QueueVoiceMode();
    void ConnectSound();

    /// The call goes idle when the modem is on hook and ready for the next.
    void HangUp(Persuasion first);

    /// A modem cannot turn a caller away: the call goes idle, and its further rings go unreported.
    void IgnoreCall();

private:
    enum class Known { Nothing, Silence, Abilities };
    using Greeting = decltype(&Greet);

    [[nodiscard]] AnsiString Name() const;
    void Probe();
    TapiResult Attach(Greeting greet);
    void Hear(std::string_view line);
    void HearRing();
    void RingingStopped();
    void EndCall();
    void Lose();
    void Release();

    std::string FPath;
    ModemConfig FConfig;
    Abilities FAbilities;
    Known FKnown = Known::Nothing;
    std::unique_ptr<Dialogue> FDialogue;
    std::shared_ptr<ModemCall> FCall;

    std::shared_ptr<Voice> FVoice = std::make_shared<Voice>();
    std::shared_ptr<WaveDevice> FWaveOut = Voice::Device(FVoice, WaveDirection::Output, Name());
    std::shared_ptr<WaveDevice> FWaveIn = Voice::Device(FVoice, WaveDirection::Input, Name());

    PartyID FCaller;  // in some countries it comes before the first ring
    bool FIgnoringRings = false;
    Alarm FRingsStop{[this] { RingingStopped(); }};
    Alarm FLoss{[this] { Lose(); }};  // the dialogue cannot be destroyed from its own callbacks
};

}  // namespace marvix::modem
