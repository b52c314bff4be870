#pragma once

#include <marvix/drivers/modem/CallChannel.h>
#include <marvix/drivers/modem/CarrierWatch.h>
#include <marvix/platform/tapi/LineProvider.h>

namespace marvix::modem {

class ModemLine;

/// The one call that a modem can have.
class ModemCall final : public LineCall {
public:
    /// An incoming call, or with no `caller` one that is about to be placed.
    ModemCall(ModemLine& line, const std::optional<PartyID>& caller);

    void Place(const AnsiString& number, const CallParams& params);

    [[nodiscard]] bool Offered() const { return FState == LINECALLSTATE_OFFERING; }
    void SetCaller(const PartyID& caller);

    /// What the modem says unasked.
    void Hear(std::string_view line);
    void HearEvent(char code);

    /// Lets go of the line for good.
    void BecomeIdle();
    void LoseDevice();

    [[nodiscard]] CallInfo Info() const override { return FInfo; }
    TapiResult Answer(DWORD mediaModes, Reply reply) override;
    TapiResult Drop(Reply reply) override;
    TapiResult SetBearerMode(DWORD bearerMode, RateRange rates, Reply reply) override;
    [[nodiscard]] std::shared_ptr<ByteChannel> Modem() override { return FChannel; }
    TapiResult GenerateDigits(const AnsiString& digits) override;

private:
    /// Bare: the program has given all the commands, so only it knows what the call carries.
    enum class Kind { Bare, Data, Voice };

    void DialOut(const AnsiString& number);
    void GoOffHookForVoice();
    void Conclude(Result result);
    void Enter(DWORD state, DWORD detail = 0);
    void End(DWORD state, DWORD detail = 0);
    void HandOver(const Reply& reply);
    void TakeBack();
    void ReleaseModem();
    [[nodiscard]] bool Connected() const { return FState == LINECALLSTATE_CONNECTED && !FDropping; }
    [[nodiscard]] bool PassingThrough() const;
    [[nodiscard]] Duration SetupTime() const;
    [[nodiscard]] Dialogue& Talk() const;

    ModemLine* FLine;  // null once the call is idle
    CallInfo FInfo;
    Kind FKind = Kind::Bare;
    DWORD FState;
    bool FDropping = false;
    Reply FSwitching;  // of a hand-over that is queued
    std::shared_ptr<CallChannel> FChannel = std::make_shared<CallChannel>();
    std::optional<CarrierWatch> FCarrier;  // while a data connection stands

    bool FKeyIsDown = false;  // a modem may repeat a digit for as long as it is
    char FKey = 0;
};

}  // namespace marvix::modem
