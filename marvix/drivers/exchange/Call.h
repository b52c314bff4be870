#pragma once

#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/tapi/LineProvider.h>

#include "FaxModem.h"
#include "Tones.h"

namespace marvix::exchange {

class Line;

/// One line's end of a call. Two ends are each other's peers from the first ring until either lets
/// go. A conference call has no peer: it only holds other calls of its line together.
class Call final : public LineCall,
                   public std::enable_shared_from_this<Call>,
                   private FaxModem::Hook {
public:
    explicit Call(Line& line);

    // Making and ending it (Call.cpp)

    void Start(const AnsiString& number, const CallParams& params);
    [[nodiscard]] CallInfo Info() const override { return FInfo; }
    TapiResult Answer(DWORD mediaModes, Reply reply) override;
    TapiResult Drop(Reply reply) override;
    TapiResult Dial(const AnsiString& number, Reply reply) override;

    /// The exchange is being taken down: the call ends without a word.
    void Abandon();

    [[nodiscard]] bool CanBePickedUp() const {
        return FState == LINECALLSTATE_OFFERING && !FFaxModem;
    }

    // Hold, transfer and conference (CallFeatures.cpp)

    TapiResult Hold(Reply reply) override;
    TapiResult Unhold(Reply reply) override;
    TapiResult BlindTransfer(const AnsiString& number, Reply reply) override;
    TapiResult SetupTransfer(Reply reply) override;
    TapiResult SetupConference(Reply reply) override;
    TapiResult CompleteTransfer(LineCall& other, Reply reply) override;
    TapiResult JoinInConference(LineCall& other, Reply reply) override;
    TapiResult AddToConference(LineCall& consultation, Reply reply) override;

    /// Whether the line can turn to another call, and doing so.
    [[nodiscard]] bool CanStandBack() const;
    void StandBack();

    // What it carries (CallMedia.cpp)

    TapiResult SetBearerMode(DWORD bearerMode, RateRange rates, Reply reply) override;
    [[nodiscard]] std::shared_ptr<ByteChannel> Modem() override { return FPort; }
    TapiResult GenerateDigits(const AnsiString& digits) override;
    TapiResult MonitorTones(std::span<const LINEMONITORTONE> tones) override;

    /// The line at the far end, if sound passes both ways.
    [[nodiscard]] Line* TalksTo() const;

    /// Whether the next frame matters to it, even if the line's wave devices are closed.
    [[nodiscard]] bool Busy() const;

    /// The three steps of a frame: the call's part in what its line says, in what the exchange
    /// plays to its line, and what it makes of all that its line hears.
    void Speak(Frame& said);
    void PlayProgress(Frame& heard);
    void Listen(const Frame& heard);

private:
    void Enter(DWORD state, DWORD detail = 0);
    void After(Duration delay, std::function<void()> step);
    void BeginDialling(const AnsiString& number);
    void Route(const AnsiString& number);
    void PickUp();
    void Ring(Line& line, CallInfo info);
    void KeepRinging(int rings);
    void Connect();
    void PeerAnswered();
    void AwaitCarrier();
    void ReleasePeer(DWORD disconnectMode = LINEDISCONNECTMODE_NORMAL);
    void End();

    [[nodiscard]] bool IsHeld() const;
    [[nodiscard]] bool IsEstablishedVoice() const;
    [[nodiscard]] Call& OpenConsultation();
    [[nodiscard]] Call& OpenConference();
    [[nodiscard]] std::vector<Call*> Members() const;
    void Redirected(const PartyID& by, const PartyID& to);
    void LeaveConference();

    [[nodiscard]] bool Talks() const;
    [[nodiscard]] bool HasCarrier() const;
    [[nodiscard]] ProgressTone Progress() const;
    void ModemDials(const std::string& number) override;
    void ModemAnswers() override;
    void ModemHangsUp() override;

    Line* FLine;  ///< null once the call is idle
    /// While there is a fax modem only that hears of changes: the program sees CONNECTED.
    DWORD FState = LINECALLSTATE_UNKNOWN;
    CallInfo FInfo;
    Call* FPeer = nullptr;
    Call* FConference = nullptr;  ///< that it is in, or consults for
    bool FData = false;

    std::function<void()> FNextStep;
    Alarm FStepDue;

    std::shared_ptr<ModemPort> FPort;
    std::unique_ptr<FaxModem> FFaxModem;  ///< while a call without data is in pass-through
    Keypad FKeypad;
    ToneDetector FDetector;
    ProgressTones FProgress;
};

}  // namespace marvix::exchange
