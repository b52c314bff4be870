#pragma once

// What a driver implements to give the machine telephone lines.
//
// A request that takes a Reply either refuses at once, by returning an error, or returns 0 and uses
// the Reply once, then or later. Programs give up on a reply after some ten seconds, so a request
// that starts something long, such as dialling, replies first and lets the call's states tell the
// rest. A request that is not overridden is refused as unavailable.
//
// Replies and reports are queued in their order and reach programs later, through the loop. So they
// may be made from anywhere, inside a request too, and the layer never calls back from inside one.
// The layer also does what is alike for all providers: handles, privileges, several programs on one
// line, who is told what, and checking address numbers and dial strings.
//
// The order of replies and states (LINECALLSTATE) that programs rely on:
//
//   MakeCall          reply with the call; DIALTONE, DIALING, PROCEEDING, RINGBACK as far as they
//                     are known; then CONNECTED, BUSY or DISCONNECTED.
//   incoming call     Offer, which stands for OFFERING; ReportRing for each ring; ReportInfo if the
//                     caller becomes known later; IDLE if the caller gives up.
//   Answer            reply; CONNECTED or DISCONNECTED. A data call may reply with its carrier.
//   far end hangs up  DISCONNECTED. Like BUSY, it lasts until the program drops the call.
//   Drop              reply; IDLE, which is always a call's last report.
//   Hold, Unhold      reply; ONHOLD, CONNECTED. The far end's state does not change. On a member
//                     of a conference they apply to the conference call, and after Unhold the
//                     member says CONFERENCED again.
//   BlindTransfer     reply; IDLE, without waiting for a Drop.
//   SetupTransfer     reply with the consultation call; this call ONHOLDPENDTRANSFER; consultation
//                     DIALTONE, once, and it waits for Dial. If the consultation is dropped, this
//                     call stays as it is, until Unhold or Drop.
//   CompleteTransfer  reply; both calls IDLE.
//   SetupConference   reply with the consultation and the conference call; this call CONFERENCED;
//                     conference ONHOLDPENDCONF; consultation DIALTONE, once.
//   AddToConference   reply; consultation CONFERENCED; conference CONNECTED.
//   JoinInConference  reply with the conference call; both calls CONFERENCED; conference CONNECTED.
//   conference ends   When a member or the consultation is dropped: that call IDLE, conference
//                     IDLE, the remaining member CONNECTED. When the conference call is dropped: it
//                     goes IDLE and its members DISCONNECTED; each is then dropped in turn.
//
// Pass-through hands the call's Modem to the program, which sends the AT commands itself. MakeCall
// with that bearer mode dials nothing, and SetBearerMode on an offered call answers nothing: both
// reply and report CONNECTED at once. On a connected call the switch, either way, reports no state.

#include <marvix/platform/tapi/LineTypes.h>
#include <marvix/platform/wave/WaveDevices.h>

#include <functional>
#include <memory>
#include <span>

namespace marvix {

class ByteChannel;
class LineCall;

/// The answer to one request. It may be copied and kept; a default one answers nobody.
class Reply {
public:
    Reply() = default;
    explicit Reply(TapiResult request) : FRequest(request) {}

    /// With the calls that the request made: the new call or the consultation call, and the
    /// conference call. Reports of a new call come after this.
    void Succeed(const std::shared_ptr<LineCall>& call = {},
                 const std::shared_ptr<LineCall>& conference = {}) const;
    void Fail(TapiResult error) const;

private:
    TapiResult FRequest = 0;
};

/// One line's end of a call. The layer shares it for as long as a program has a handle for it, and
/// drops it when its last owner closes the line. Calls in one request are on the same line.
class LineCall {
public:
    virtual ~LineCall() = default;

    [[nodiscard]] virtual CallInfo Info() const = 0;

    /// `mediaModes` are those that the program takes calls in: with a voice mode among them it
    /// wants a voice call, otherwise a data call.
    virtual TapiResult Answer(DWORD mediaModes, Reply reply) = 0;

    /// In any state but IDLE.
    virtual TapiResult Drop(Reply reply) = 0;

    /// On a call that has dial tone. Dial strings are as for MakeCall.
    virtual TapiResult Dial(const AnsiString& /*number*/, Reply) { return Unavailable; }

    /// PASSTHROUGH, or any other mode to take the modem back. Asking for what holds succeeds.
    /// The rates are a wish: modems that settle their speed between themselves need not heed it.
    virtual TapiResult SetBearerMode(DWORD /*bearerMode*/, RateRange, Reply) { return Unavailable; }

    /// The call's data modem; null when it has none. Programs ask for it before they switch to
    /// pass-through, and may keep it after the call.
    [[nodiscard]] virtual std::shared_ptr<ByteChannel> Modem() { return nullptr; }

    virtual TapiResult Hold(Reply) { return Unavailable; }
    virtual TapiResult Unhold(Reply) { return Unavailable; }
    virtual TapiResult BlindTransfer(const AnsiString& /*number*/, Reply) { return Unavailable; }
    virtual TapiResult SetupTransfer(Reply) { return Unavailable; }
    virtual TapiResult SetupConference(Reply) { return Unavailable; }

    /// These two take the consultation call, or any other connected or held call.
    virtual TapiResult CompleteTransfer(LineCall&, Reply) { return Unavailable; }
    virtual TapiResult JoinInConference(LineCall&, Reply) { return Unavailable; }

    /// On the conference call.
    virtual TapiResult AddToConference(LineCall&, Reply) { return Unavailable; }

    /// DTMF: 0 to 9, A to D, "*", "#", and "," for a pause.
    virtual TapiResult GenerateDigits(const AnsiString& /*digits*/) { return Unavailable; }

    /// Replaces the list of tones to listen for.
    virtual TapiResult MonitorTones(std::span<const LINEMONITORTONE>) { return Unavailable; }

    /// `detail` is the LINEDISCONNECTMODE of DISCONNECTED.
    void ReportState(DWORD state, DWORD detail = 0) const;

    /// `changed` has the LINECALLINFOSTATE of what is new in Info.
    void ReportInfo(DWORD changed) const;

    /// Report every digit and fax tone: the layer knows who is listening for them.
    void ReportDigit(char digit, DWORD digitMode = LINEDIGITMODE_DTMF) const;
    void ReportMedia(DWORD mediaMode) const;

    /// With the dwAppSpecific of the tone that was heard.
    void ReportTone(DWORD appSpecific) const;

private:
    static constexpr TapiResult Unavailable = LINEERR_OPERATIONUNAVAIL;
};

/// The handset, speaker, ringer, lamps and display that belong to a line. The layer has checked
/// each argument against Caps. `device` is a PHONEHOOKSWITCHDEV; levels range from 0 to 65535.
class PhoneDevice {
public:
    virtual ~PhoneDevice() = default;

    [[nodiscard]] virtual PhoneCaps Caps() const = 0;
    [[nodiscard]] virtual PhoneStatus Status() const = 0;

    virtual TapiResult SetHookSwitch(DWORD /*device*/, DWORD /*mode*/, Reply) {
        return Unavailable;
    }
    virtual TapiResult SetVolume(DWORD /*device*/, DWORD /*level*/, Reply) { return Unavailable; }
    virtual TapiResult SetGain(DWORD /*device*/, DWORD /*level*/, Reply) { return Unavailable; }
    virtual TapiResult SetRing(DWORD /*mode*/, DWORD /*level*/, Reply) { return Unavailable; }
    virtual TapiResult SetLamp(DWORD /*lamp*/, DWORD /*mode*/, Reply) { return Unavailable; }

    /// Rows and columns count from 0. Text that goes beyond the display is cut off.
    virtual TapiResult SetDisplay(DWORD /*row*/, DWORD /*column*/, const AnsiString& /*text*/,
                                  Reply) {
        return Unavailable;
    }

    /// `changed` has the PHONESTATE of what is new in Status, whoever changed it.
    void ReportState(DWORD changed) const;

private:
    static constexpr TapiResult Unavailable = PHONEERR_OPERATIONUNAVAIL;
};

class LineDevice {
public:
    virtual ~LineDevice() = default;

    /// Asked whether the line is open or not. Like Open, it may wait for the device (Waits.h).
    [[nodiscard]] virtual LineCaps Caps() = 0;

    /// For the first program that opens the line, and after the last one has closed it. Programs
    /// also open a line for a moment, only to learn about it.
    virtual TapiResult Open() { return 0; }
    virtual void Close() {}

    /// On a modem: before Open, and whenever the configuration changes.
    virtual void Configure(const ModemConfig&) {}

    /// `number` has no control characters, and a ";" only at its end. It may start with "W", to
    /// wait for dial tone. "e" picks up: the line goes off hook without dialling, and reports
    /// CONNECTED.
    virtual TapiResult MakeCall(const AnsiString& number, const CallParams& params,
                                Reply reply) = 0;

    /// A request in the board's own format. `call` may be null.
    virtual TapiResult DevSpecific(LineCall*, ByteView, Reply) { return LINEERR_OPERATIONUNAVAIL; }

    /// The devices that carry the sound of the line's call, the same ones every time; null for
    /// none.
    [[nodiscard]] virtual std::shared_ptr<WaveDevice> Wave(WaveDirection) { return nullptr; }
    [[nodiscard]] virtual PhoneDevice* Phone() { return nullptr; }

    /// An incoming call. While nobody has the line open it waits, for as long as it is offered.
    void Offer(const std::shared_ptr<LineCall>& call) const;
    void ReportRing() const;

    /// The device is gone: the line and its calls are closed, without Drop or Close. A program may
    /// try to open it again.
    void ReportClosed() const;
};

class LineProvider {
public:
    virtual ~LineProvider() = default;

    /// The lines, in the order of their device identifiers. They live as long as the provider.
    [[nodiscard]] virtual std::vector<LineDevice*> Lines() = 0;
};

/// Makes `provider` the machine's, and closes every line of the previous one. Null goes back to the
/// default provider.
void SetLineProvider(std::shared_ptr<LineProvider> provider);

/// How to make the default provider, once somebody needs a line.
void SetDefaultLineProvider(std::function<std::shared_ptr<LineProvider>()> factory);

/// The wave devices of the machine's lines. Both calls above make them known to the wave layer.
[[nodiscard]] WaveDeviceList LineWaveDevices(WaveDirection direction);

}  // namespace marvix
