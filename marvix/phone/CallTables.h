#pragma once

// What a QXPhone remembers about its line, its calls and its requests. Programs need none of this.

#include <marvix/phone/PhoneTypes.h>
#include <marvix/platform/loop/Clock.h>
#include <marvix/platform/tapi/Tapi.h>

namespace marvix {

/// The number of a wave or phone device that is not there.
inline constexpr int NoDeviceID = -2;

/// Carries a callback's values to the window of the phone that it is meant for.
struct TCallBackLink {
    HWND Window = 0;
    DWORD Device = 0;
    DWORD Msg = 0;
    DWORD Param1 = 0;
    DWORD Param2 = 0;
    DWORD Param3 = 0;
};

struct TLineDeviceInfo {
    int WaveRecID = NoDeviceID;
    int WavePlayID = NoDeviceID;
    int DataModemID = NoDeviceID;
    int PhoneID = NoDeviceID;
    TLineCaps Caps;
    bool Valid = false;  ///< a query of CachedLineID has run to its end
    int CachedLineID = 0;
    bool WideStrings = false;
    int NumOfRings = 0;
    int NumOfLamps = 0;
    int NumOfDisplayRows = 0;
    int NumOfDisplayCols = 0;
    DWORD APIVersion = 0;
    DWORD PhoneAPIVersion = 0;
    DWORD ExtVersion = 0;
    DWORD MediaModes = 0;
    DWORD FaxMediaModes = 0;
    DWORD DigitModes = 0;
    std::array<int, 4> DevSpecific{-1, -1, -1, -1};
    LINEDIALPARAMS DefaultDialParams;

    [[nodiscard]] bool Describes(int lineID) const { return Valid && CachedLineID == lineID; }
};

struct TCalls {
    HCALL CallHandle = 0;
    TCallState CallState = TCallState::csDisconnected;
    int NextRingNumber = 1;
    int ConnectionRefNum = 0;
    bool ProgramDisconnect = false;  ///< we ended it, so the far end's leaving is no news

    // Each identity is reported once, until it changes.
    WideString LastCallerIDKey;
    WideString LastCalledIDKey;
    WideString LastConnectedIDKey;
    WideString LastRedirectionIDKey;
    WideString LastRedirectingIDKey;
};

struct TConsults {
    HCALL PrimaryCall = 0;
    // A cell holds 0 until its call is made, and again when it is gone.
    CallCell ConsultCallCell = std::make_shared<HCALL>();
    CallCell ConferenceCallCell = std::make_shared<HCALL>();
    AnsiString Number;
    bool Conferenced = false;
    bool ProgramDisconnect = false;
    TConsultCallState State = TConsultCallState::ccsStarted;
    TConsultCallMode Mode = TConsultCallMode::ccmTransfer;

    [[nodiscard]] bool HasCalls() const { return *ConsultCallCell || *ConferenceCallCell; }
};

enum class TRequestType {
    rtMakeCall = 1,
    rtConsultDial = 2,
    rtBlindTransfer = 3,
    rtConsultEnd = 4,
    rtConsultSetup = 5,
    rtPickup = 8,
    rtAnswer = 9,
    rtHangup = 10,
    rtHookSwitch = 11,
    rtPassthrough = 12,
    rtHold = 13,
    rtConference = 14,
    rtTransferAToB = 15,
    rtExtPhone = 16,
    rtDialogicListen = 30,
};

inline constexpr int PassthroughOn = 1;
inline constexpr int PassthroughOff = 2;

/// A request that waits for its reply.
struct TReply {
    TRequestType RequestType{};
    HCALL CallHandle = 0;  ///< 0 while the call is not known, or for a request of the line
    /// The reference number of a new call, the steps left of a hang-up, or PassthroughOn or Off.
    int Param = 0;
    CallCell Cell;  ///< of the call that the request makes
    HWND ReplyWindow = 0;
    std::vector<HCALL> Transferred;  ///< the calls that the request hands over
    TapiResult RequestID = 0;
    TimePoint Deadline;
    bool CallConnected = false;
};

/// The calls, consultations and picked-up calls of a line, each in the order of their coming.
/// A pointer into a table lasts only until the next event is raised.
class TCallTables {
public:
    int InitialRingNumber = 1;  ///< what the first csRing of a call reports

protected:
    [[nodiscard]] int cfCallsGetIndex(HCALL call) const;  ///< -1 when it is not in the table
    int cfCallSetIndexForCall(HCALL call);                ///< adds it when it is not
    TCalls* cfCallsFind(HCALL call);
    void cfCallsUpdateState(HCALL call, TCallState state);
    void cfCallsUpdateConnectionRefNum(HCALL call, int refNum);
    void cfCallsClearCall(HCALL call);
    void cfSetProgramDisconnectFlag(HCALL call);

    /// After a transfer that failed. A call that is being hung up keeps its flag.
    void cfClearProgramDisconnectFlag(HCALL call);

    /// csError and 0 for a call that is not in the table.
    [[nodiscard]] TCallState cfCallsGetState(HCALL call) const;
    [[nodiscard]] int cfCallsGetConnectionRefNum(HCALL call) const;
    [[nodiscard]] bool cfCallsIsOffered(HCALL call) const;
    [[nodiscard]] bool cfCallsIsLive(HCALL call) const;  ///< in the table, and not being ended
    [[nodiscard]] bool cfCallsAnyCallInProgress() const;

    /// -1 and ccsError for a call that is no consultation call.
    [[nodiscard]] int cfConsultsGetIndex(HCALL consultCall) const;
    [[nodiscard]] TConsultCallState cfConsultsGetState(HCALL consultCall) const;

    /// The entry whose consultation call, conference call or primary call this is: the first one,
    /// but the latest for a conference call. For a primary call, only an entry that still has its
    /// consultation call counts.
    TConsults* cfConsultsFind(HCALL consultCall);
    TConsults* cfConsultsFindConference(HCALL conferenceCall);
    TConsults* cfConsultsFindPrimary(HCALL primaryCall);

    [[nodiscard]] bool cfIsConsultCall(HCALL call) const { return cfConsultsGetIndex(call) >= 0; }

    /// Whether a consultation or a conference that was set up from the call is still there.
    bool cfIsPrimaryCall(HCALL call, HCALL& consultCall, HCALL& conferenceCall) const;
    HCALL cfConsultsGetPrimaryCall(HCALL consultCall);
    void cfConsultsUpdateState(HCALL consultCall, TConsultCallState state);

    /// For a consultation or a conference call. The entry goes with the last of the two.
    void cfConsultsClearCall(HCALL call);

    /// Forgets the set-ups that timed out and can no longer bring a call.
    void cfConsultsClearAbandoned();

    [[nodiscard]] bool cfIsPickupCall(HCALL call) const;
    void cfPickupCallsClear(HCALL call);

    std::vector<TCalls> FCalls;
    std::vector<TConsults> FConsults;
    std::vector<HCALL> FPickupCalls;
};

}  // namespace marvix
