#pragma once

#include <marvix/foundation/ComponentBase.h>
#include <marvix/foundation/UnitQXTapi.h>
#include <marvix/phone/CallTables.h>
#include <marvix/phone/PhoneParts.h>
#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/registry/Registry.h>

#include <deque>

namespace marvix {

/// A telephone line, with its calls and its phone device.
///
/// Methods return a package error code at once and wait for nothing. 0 from a call operation means
/// that the request was accepted; its outcome comes through the events, as does
/// errors::TelephonyTimeOut when the line does not answer within TimeOut.
///
/// Call operations act on the current call: the one that the latest OnCallState was about, unless
/// cfSetCallHandle has chosen another. They answer errors::LineNotActive without an open line,
/// errors::CallDisconnected when they need a connected call, and errors::RequestInProgress while
/// the call's previous request is unanswered. A number with a control character, or with anything
/// after ";", is errors::BadDialNumber.
///
/// An event handler may call any method, pump messages, or destroy the phone. Hangup, PickUp and
/// the first look at a line's capabilities pump once, so events may come before they return.
class QXPhone : public TCMP_ComponentVCL, private TCallTables {
public:
    explicit QXPhone(TComponent* owner = nullptr);

    /// Ends the calls, without line, call or consultation events.
    ~QXPhone() override;

    // The line

    /// Opens line `lineID`, closing any other first; or closes it, if it is this phone's. Closing
    /// ends the calls, which report csDisconnected afterwards.
    [[nodiscard]] int LineActive(int lineID, bool active);

    /// Closes and opens the line, so that new settings apply; `silent` does it without OnLineState.
    /// Refused while there is a call (errors::CallInProgress) or a request.
    [[nodiscard]] int LineReactivate(bool silent);

    ReadOnly<bool> IsActive = Getter<&QXPhone::cfGetIsActive>(this);
    ReadOnly<int> LineID = Getter<&QXPhone::FLineID>(this);  ///< of the latest LineActive
    ReadOnly<int> NumberOfLines = Getter<&QXPhone::cfGetNumberOfLines>(this);

    // These take effect when the line is next opened.
    TMediaMode MediaMode = TMediaMode::mmVoice;
    TLinePrivilege LinePrivilege = TLinePrivilege::lpOwner;
    TModemSpeaker ModemSpeaker;
    bool ShowModemIcon = false;

    ReadOnly<TMediaMode> CurrentMediaMode = Getter<&QXPhone::FCurrentMediaMode>(this);
    ReadOnly<TLinePrivilege> CurrentLinePrivilege = Getter<&QXPhone::FCurrentLinePrivilege>(this);

    TLineStateEvent OnLineState;
    TTAPIEvent OnTAPIEvent;  ///< every message of the line, before it is handled

    // Any line, open or not

    /// Remembered for the phone's own line and for the last one asked about.
    [[nodiscard]] int GetLineCaps(int lineID, TLineCaps& caps);
    [[nodiscard]] int GetNumberOfAddresses(int lineID, int& count);

    /// errors::NoDeviceName when there is none.
    [[nodiscard]] int GetLineName(int lineID, WideString& name);
    [[nodiscard]] int GetAddressName(int lineID, int addressID, WideString& name);

    // Calls. `connectionRefNum` is the program's own; it comes back in OnCallState.

    /// In mmFax this only takes the modem and prepares FaxDialCommand; QXFax does the dialling.
    [[nodiscard]] int DialNumber(const AnsiString& number, int connectionRefNum);

    /// errors::CallNotOffered unless the current call is offered or ringing.
    [[nodiscard]] int Answer(int connectionRefNum);

    /// Answers an offered call, or else goes off hook without dialling.
    [[nodiscard]] int PickUp(int connectionRefNum);

    /// Also ends a conference or consultation that was set up from the call. 0 when the call is
    /// being hung up already. After pass-through, a call of its own or a consultation call gets its
    /// bearer mode back before it is dropped; errors::Failed when that is refused, and then it is
    /// dropped at once.
    [[nodiscard]] int Hangup();

    [[nodiscard]] int Hold();
    [[nodiscard]] int Unhold();

    /// Hands the call's modem to the program, or takes it back. Meanwhile no digits or fax tones
    /// are reported.
    [[nodiscard]] int Passthrough(bool on);

    /// Held and conferenced calls count as connected.
    [[nodiscard]] bool IsCallConnected(int callHandle) const;
    ReadOnly<bool> IsConnected = Getter<&QXPhone::cfGetIsConnected>(this);

    /// The calls in any state, numbered from 0 in the order of their coming.
    ReadOnly<int> NumberOfActiveCalls = Getter<&QXPhone::cfGetNumberOfActiveCalls>(this);
    [[nodiscard]] int GetCallState(int index, TCallState& callState) const;
    [[nodiscard]] int GetCallHandle(int index, int& callHandle) const;

    [[nodiscard]] int cfGetCallHandle() const { return static_cast<int>(FCurrentCall); }
    void cfSetCallHandle(int value) { FCurrentCall = value; }

    bool AutoDisconnect = true;  ///< hangs up when the far end does, is busy, or has no dial tone
    bool WaitForDialTone = false;
    int AddressID = 0;  ///< the address of the line from which calls are made
    using TCallTables::InitialRingNumber;

    /// In milliseconds; a negative value is ignored. Answering a data call gets 40 seconds more.
    Property<int> TimeOut = Accessors<&QXPhone::FTimeOut, &QXPhone::cfSetTimeOut>(this);

    TCallStateEvent OnCallState;
    TCallEvent OnBeforeDisconnect;  ///< the last moment to use a call that this phone is ending

    // Transfer and conference

    /// Sends the far end on to `number`, without waiting for an answer there.
    [[nodiscard]] int Transfer(const AnsiString& number);

    /// Connects the far ends of two calls and leaves them, or stays with both in a conference call.
    [[nodiscard]] int TransferAToB(int callA, int callB);
    [[nodiscard]] int CreateConferenceCall(int callA, int callB, int connectionRefNum);

    /// Lets the current call wait and calls `number`. Complete then transfers the one to the other
    /// or joins all three; Cancel ends the consultation, and a held call stays on hold. Both answer
    /// errors::NoConsultationCall when the current call has none.
    [[nodiscard]] int ConsultCallDialNumber(TConsultCallMode mode, const AnsiString& number);
    [[nodiscard]] int ConsultCallComplete();
    [[nodiscard]] int ConsultCallCancel();

    TConsultCallStateEvent OnConsultCallState;

    // Who is calling. Each identity of a call is reported once, and again when it changes. A
    // number or name that cannot be read is reported with its error each time, and then counts as
    // empty.

    TCallerIDEvent OnCallerID;
    TCallerIDEvent OnCalledID;
    TCallerIDEvent OnConnectedID;
    TCallerIDEvent OnRedirectionID;
    TCallerIDEvent OnRedirectingID;
    TCallInfoEvent OnCallInfo;

    // Digits and tones of a connected call

    [[nodiscard]] int GenerateDTMFDigits(const AnsiString& digits);

    /// Listens for one tone, in place of any other: `duration` milliseconds of up to three
    /// frequencies in Hz, 0 for those not used.
    [[nodiscard]] int MonitorTones(int refNum, int duration, int frequency1, int frequency2,
                                   int frequency3);
    [[nodiscard]] int MonitorTonesCancel();

    TDigitDetectedEvent OnDigitDetected;
    TOnToneDetectedEvent OnToneDetected;
    TCallEvent OnFaxToneDetected;  ///< once in three seconds at most

    // The devices of a call. A wave device that is not there is NoDeviceID, and no error.

    ReadOnly<int> WaveRecID = Getter<&QXPhone::cfGetOwn<&TLineDeviceInfo::WaveRecID>>(this);
    ReadOnly<int> WavePlayID = Getter<&QXPhone::cfGetOwn<&TLineDeviceInfo::WavePlayID>>(this);
    [[nodiscard]] int GetWaveRecIDFrom(TIdentifierType identifierType, int identifier, int& id);
    [[nodiscard]] int GetWavePlayIDFrom(TIdentifierType identifierType, int identifier, int& id);
    [[nodiscard]] int GetAddressID(int callHandle, int& addressID);

    /// The modem of the current call. The phone closes the handle when the call ends, and when it
    /// closes the line, even if the line then fails to close (errors::LineClose).
    [[nodiscard]] int GetCommHandle(CommHandle& handle);

    // A modem's configuration. All are refused with errors::CallInProgress during a call, and a
    // registry that cannot be written raises ERegistryException.

    [[nodiscard]] int LineConfigDialog(HWND parentWindow, int lineID);
    [[nodiscard]] int LineConfigDialogSave(HWND parentWindow, HKEY rootKey, const AnsiString& key,
                                           const AnsiString& valueName, int lineID);

    /// errors::ConfigKeyNotFound without such a value, errors::LineSetup for another line's.
    [[nodiscard]] int LineConfigLoad(HKEY rootKey, const AnsiString& key,
                                     const AnsiString& valueName, int lineID);

    // The phone device. What it lacks is errors::ExternalDeviceUnavailable; so is a change that
    // fails later, in OnLineState.

    TExtDev ExtDevHandSet{this, PHONEHOOKSWITCHDEV_HANDSET};
    TExtDev ExtDevAux{this, PHONEHOOKSWITCHDEV_SPEAKER};

    ReadOnly<int> ExtPhoneNumOfRings =
        Getter<&QXPhone::cfGetCount<&TLineDeviceInfo::NumOfRings>>(this);
    ReadOnly<int> ExtPhoneNumOfLamps =
        Getter<&QXPhone::cfGetCount<&TLineDeviceInfo::NumOfLamps>>(this);
    ReadOnly<int> ExtPhoneNumOfDisplayRows =
        Getter<&QXPhone::cfGetCount<&TLineDeviceInfo::NumOfDisplayRows>>(this);
    ReadOnly<int> ExtPhoneNumOfDisplayCols =
        Getter<&QXPhone::cfGetCount<&TLineDeviceInfo::NumOfDisplayCols>>(this);

    [[nodiscard]] int ExtPhoneSetRing(int ringMode, int volume);  ///< volume up to 65535
    [[nodiscard]] int ExtPhoneGetRing(int& ringMode, int& volume);
    [[nodiscard]] int ExtPhoneSetLamp(int lampID, int lampMode);  ///< a PHONELAMPMODE
    [[nodiscard]] int ExtPhoneGetLamp(int lampID, int& lampMode);
    [[nodiscard]] int ExtPhoneSetDisplay(int row, int column, const WideString& text);
    [[nodiscard]] int ExtPhoneGetDisplay(WideString& text);

    THookStateEvent OnHookState;
    TNotifyEvent OnExtDevAuxChanged;
    TNotifyEvent OnExtDevHandsetChanged;
    TExtPhoneEvent OnExtPhoneChanged;

    // Numbers in canonical form, such as "+1 (212) 555-0100". These fail until the phone has opened
    // or asked about a line.

    /// Replaces `number` by what is dialled from the user's location.
    [[nodiscard]] int TranslateDialNumber(AnsiString& number, AnsiString& displayable);

    /// "212 555-0100" becomes "+1(212)5550100", with the country code of the location.
    [[nodiscard]] AnsiString TranslateConvertToIDF(const AnsiString& number);

    /// Lets the user edit the location.
    [[nodiscard]] int TranslateDialog(HWND parentWindow, const AnsiString& address);

    // Dialogic boards

    ReadOnly<int> DialogicVoiceSlot = Getter<&QXPhone::cfGetDevSpecific<0>>(this);
    ReadOnly<int> DialogicNetworkSlot = Getter<&QXPhone::cfGetDevSpecific<2>>(this);
    [[nodiscard]] int DialogicListenStart(int firstSlot, int secondSlot);
    [[nodiscard]] int DialogicListenStop();

    // For other components, and for programs that go to the telephony layer themselves

    const HWND WindowHandle = HiddenWindow;
    AnsiString FaxDialCommand;  ///< from a DialNumber in mmFax until the next Hangup

    /// 0 unless the line is open.
    [[nodiscard]] HLINE cfGetLineHandle() const { return IsActive ? FLine : 0; }
    [[nodiscard]] HPHONE cfGetPhoneHandle() const { return IsActive ? FPhone : 0; }

    void cfLINECALLBACK(DWORD hDevice, DWORD dwMsg, DWORD dwParam1, DWORD dwParam2, DWORD dwParam3);
    void cfPHONECALLBACK(DWORD hDevice, DWORD dwMsg, DWORD dwParam1, DWORD dwParam2,
                         DWORD dwParam3);

protected:
    void cfWndProc(TMessage& message) override;

private:
    friend class TExtDev;
    friend class TQXTimer;
    struct TIdentity;

    struct TCommHandle {
        HCALL FCommHandleCall;
        CommHandle FCommHandle;
    };

    // Whatever raises an event or pumps, and returns a bool, says whether the phone still exists.

    [[nodiscard]] bool cfGetIsActive() const;
    [[nodiscard]] bool cfGetIsConnected() const { return IsCallConnected(cfGetCallHandle()); }
    [[nodiscard]] int cfGetNumberOfActiveCalls() const { return static_cast<int>(FCalls.size()); }
    int cfGetNumberOfLines();
    void cfSetTimeOut(int value);

    template <auto Field>
    [[nodiscard]] int cfGetOwn() const {
        return FOwnLine.*Field;
    }
    template <auto Field>
    [[nodiscard]] int cfGetCount() const {
        return FOwnLine.Valid ? FOwnLine.*Field : 0;
    }
    template <int Index>
    [[nodiscard]] int cfGetDevSpecific() const {
        return FOwnLine.DevSpecific[Index];
    }

    /// Reads a text field in the string format of the phone's own line.
    template <class Fixed>
    int cfPointerToWString(const Record<Fixed>& record, RecordField field, WideString& text) const {
        return gfReadText(record, field, FOwnLine.WideStrings, text);
    }

    // Events
    template <class Event, class... Arguments>
    bool cfRaise(const Event& event, Arguments... arguments) {
        const auto life = WatchLifetime();
        Raise(event, this, arguments...);
        return !life.expired();
    }
    void cfGuarded(const std::function<void()>& work);
    bool cfLineEvent(TLineState state, int param1);
    bool cfCallEvent(HCALL call, TCallState state, int param1 = 0, int param2 = 0);
    bool cfCallError(HCALL call, int code);
    bool cfConsultEvent(HCALL consultCall, HCALL primaryCall, TConsultCallState state,
                        int param1 = 0);
    bool cfBeforeDisconnect(HCALL call);

    // Line
    void cfLinkCallbacks();
    void cfUnlinkCallbacks();
    int cfLineInitialize();
    int cfModemOpen();
    int cfModemClose();
    void cfOpenPhone();
    void cfLineClosed();

    // Capabilities and devices
    int cfNegotiate(int lineID, TLineDeviceInfo& info);
    int cfLineGetDevCaps(int lineID, Record<LINEDEVCAPS>& devCaps) const;
    int cfLineGetAddressCaps(int lineID, int addressID, Record<LINEADDRESSCAPS>& addressCaps,
                             const TErrorMap& codes) const;
    int cfGetLineCapsI(int lineID, TLineDeviceInfo& info);
    int cfGetLineCapsII(HLINE line, TLineDeviceInfo& info);
    int cfGetPhoneCaps(int phoneID, TLineDeviceInfo& info);
    static int cfLineGetID(HLINE line, DWORD addressID, HCALL call, DWORD select,
                           std::string_view deviceClass, int& id);
    int cfGetWaveID(TIdentifierType type, int identifier, std::string_view deviceClass,
                    int lineWave, int& id);
    void cfCloseCommHandle(HCALL call);
    void cfApplyModemSettings();
    int cfTranslateAddress(AnsiString& address, AnsiString& displayable, int& countryCode);

    // Messages of the line
    LRESULT cfAnswerMessage(const TMessage& message);
    void cfLineMessage(WPARAM kind);
    void cfWorkOffBacklog();
    void cfTreatRing();
    void cfTreatFaxTone(HCALL call);
    void cfTreatCallState(HCALL call, DWORD tapiState, DWORD detail);
    void cfTreatOrdinaryState(HCALL call, HCALL reportedCall, DWORD tapiState, DWORD detail);
    void cfTreatConsultState(HCALL call, DWORD tapiState, DWORD detail);
    bool cfReportCallState(HCALL call, TCallState state);
    void cfMonitorCall(HCALL call, bool on);
    void cfReleaseCall(HCALL call);
    void cfSendCallInfoEvent(HCALL call, DWORD callInfoStates, bool checkAll);
    bool cfSendIdentity(HCALL call, const Record<LINECALLINFO>& info, const TIdentity& identity,
                        bool checkAll);
    void cfSendDetails(HCALL call, const Record<LINECALLINFO>& info, DWORD callInfoStates);

    // Phone device
    [[nodiscard]] int cfCheckExtPhone(int count) const;
    int cfExtPhoneRequest(TapiResult request);
    void cfTreatPhoneState(DWORD changed);

    // Requests. cfRepliesAdd gives the code of one that was refused, and 0 for one that it added.
    int cfRepliesAdd(TapiResult request, const TErrorMap& codes, TReply reply, Duration extra = {});
    std::optional<TReply> cfRepliesRemove(TapiResult requestID);
    [[nodiscard]] bool cfRepliesIsCallInRequest(HCALL call) const;
    void cfTreatSuccess(const TReply& reply);
    void cfTreatFailure(const TReply& reply, TapiResult result);
    void cfTreatTimeOut(const TReply& reply);
    void cfRequestError(HCALL call, int code);
    void cfTimeOut(TObject* sender);

    // Call control
    [[nodiscard]] int cfCheckCall(HCALL call) const;
    [[nodiscard]] int cfCheckLineAndCall() const;
    [[nodiscard]] int cfCheckLineAndCalls(int callA, int callB) const;
    [[nodiscard]] AnsiString cfDialString(const AnsiString& number) const;
    int cfDialNumber(const AnsiString& number, bool isPickup, int connectionRefNum);
    int cfPassthrough(bool on, bool fixedRate, HWND replyWindow);
    std::optional<int> cfNothingToHangUp(HCALL call);
    int cfHangupCall(HCALL call);
    void cfWaitForDisconnection(HCALL call, TapiResult request);
    void cfTreatHangupReply(const TReply& reply);
    void cfConsultCallDialNumber(const AnsiString& number, HCALL primaryCall, HCALL consultCall);
    int cfHandOver(TapiResult request, const TReply& reply);
    int cfConsultCallCancel(const TConsults* entry);

    TLineInitializationStage FInitStage = TLineInitializationStage::lsIdle;
    HLINEAPP FLineApp = 0;
    HPHONEAPP FPhoneApp = 0;
    HLINE FLine = 0;
    HPHONE FPhone = 0;
    DWORD FNumLineDevs = 0;
    int FLineID = 0;
    TMediaMode FCurrentMediaMode = TMediaMode::mmVoice;
    TLinePrivilege FCurrentLinePrivilege = TLinePrivilege::lpOwner;
    bool FReactivating = false;
    TLineDeviceInfo FOwnLine;
    TLineDeviceInfo FLastQueried;

    HCALL FCurrentCall = 0;
    DWORD FBearerMode = 0;  // what the current call goes back to after pass-through
    bool FPassthroughOn = false;
    std::vector<TCommHandle> FCommHandles;
    std::vector<HCALL> FBeingWarned;  // the calls whose OnBeforeDisconnect is running
    std::optional<TimePoint> FLastFaxToneTime;
    std::optional<bool> FLastHookState;

    std::vector<TReply> FReplies;
    int FTimeOut = 10000;
    TQXTimer FTimer{this};

    // One message of the line can raise several events. What is left of it waits here, so that a
    // handler that pumps cannot make later messages overtake it.
    std::deque<std::function<void()>> FBacklog;

    TCallBackLink FLineLink{HiddenWindow};
    TCallBackLink FPhoneLink{HiddenWindow};
};

/// The callbacks that a phone gives the telephony layer. The instance is the address of a
/// TCallBackLink; a message without one goes to every phone.
void gfLineCallBackLinkFunction(DWORD hDevice, DWORD dwMsg, std::uintptr_t dwCallbackInstance,
                                DWORD dwParam1, DWORD dwParam2, DWORD dwParam3);
void gfPhoneCallBackLinkFunction(DWORD hDevice, DWORD dwMsg, std::uintptr_t dwCallbackInstance,
                                 DWORD dwParam1, DWORD dwParam2, DWORD dwParam3);

namespace UnitQXPhone {
void Register();
}

}  // namespace marvix
