// Making, answering, holding and ending calls, and what can be done on a connected one.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TCallState;
using enum TConsultCallState;
using enum TMediaMode;
using enum TRequestType;

namespace {

constexpr auto CarrierAllowance = 40s;  // for two modems to agree
constexpr DWORD ShortDialToneWait = 4;
// The dial string of a call made by PickUp, which has no number of its own to dial.
constexpr const char* PickUpNumber = "e";

// The lowest and the highest rate are the same, so a fax always runs at 19200 and the rate is not
// left to be negotiated.
constexpr RateRange FaxRate{19200, 19200};
constexpr RateRange DataRates{28800, 57600};
// Wide enough to exclude no ordinary modem rate. It serves where only the bearer mode is to
// change, as when cfHangupCall restores it.
constexpr RateRange AnyRate{0, 111000};

// Turns the telephony errors of a dialling request into the component's own codes, for instance
// LINEERR_CALLUNAVAIL into LineUnavailable. The first code is for errors that the list does not
// name. The same map serves twice: for a request that is refused at once, and, handed to
// cfRepliesAdd, for one that fails later.
constexpr TErrorMap DialCodes{errors::CallFailed,
                              {{LINEERR_ALLOCATED, errors::LineAllocated},
                               {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                               {LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                               {LINEERR_INVALADDRESS, errors::BadDialNumber},
                               {LINEERR_INVALADDRESSID, errors::BadAddressID},
                               {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

constexpr TErrorMap AnswerCodes{errors::AnswerFailed,
                                {{LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                                 {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                                 {LINEERR_NOTOWNER, errors::NotCallOwner}}};

constexpr TErrorMap DropCodes{errors::HangupFailed,
                              {{LINEERR_ALLOCATED, errors::LineAllocated},
                               {LINEERR_INUSE, errors::LineAllocated},
                               {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                               {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                               {LINEERR_NODEVICE, errors::NoLineDevice},
                               {LINEERR_NOMEM, errors::OutOfMemory},
                               {LINEERR_NOTOWNER, errors::NotCallOwner}}};

constexpr TErrorMap HoldCodes{errors::CallFailed,
                              {{LINEERR_ALLOCATED, errors::LineAllocated},
                               {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                               {LINEERR_INVALADDRESS, errors::BadDialNumber},
                               {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                               {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

constexpr TErrorMap PassthroughCodes{errors::Failed,
                                     {{LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                                      {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                                      {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

constexpr TErrorMap ToneCodes{errors::Failed,
                              {{LINEERR_ALLOCATED, errors::LineAllocated},
                               {LINEERR_INUSE, errors::LineAllocated},
                               {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                               {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                               {LINEERR_NODEVICE, errors::NoLineDevice},
                               {LINEERR_NOMEM, errors::OutOfMemory}}};

constexpr TErrorMap ListenCodes{errors::CallFailed,
                                {{LINEERR_ALLOCATED, errors::LineAllocated},
                                 {LINEERR_INUSE, errors::LineAllocated},
                                 {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                                 {LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                                 {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported},
                                 {LINEERR_NOMEM, errors::OutOfMemory},
                                 {LINEERR_OPERATIONUNAVAIL, errors::Failed}}};

// Picks the voice modes to ask for. Automated voice is preferred and interactive voice takes its
// place only where the line lacks it, so the two are never asked for together. A line that
// supports unknown, interactive and automated gives unknown and automated.
DWORD VoiceModes(DWORD supported) {
    const bool automated = supported & LINEMEDIAMODE_AUTOMATEDVOICE;
    return (supported & LINEMEDIAMODE_UNKNOWN) |
           (automated ? LINEMEDIAMODE_AUTOMATEDVOICE : LINEMEDIAMODE_INTERACTIVEVOICE);
}

// Builds a block of 16 bytes from four little-endian words. Subcommand 1 with slot 5 gives 01 00
// 01 00, 00 00 00 00, 01 00 00 00, 05 00 00 00.
Bytes DialogicListenBlock(DWORD subCommand, int timeSlot) {
    constexpr DWORD ListenRequest = 0x00010001;
    Bytes block;
    for (const DWORD word : {ListenRequest, DWORD{0}, subCommand, static_cast<DWORD>(timeSlot)}) {
        AppendLittleEndian<DWORD>(block, word);
    }
    return block;
}

}  // namespace

// Returns 0 when a new request may be made on the call: it is connected and no earlier request on
// it still waits for its reply. The connection is tested first, so a lost call is reported as
// disconnected even if a request is pending.
int QXPhone::cfCheckCall(HCALL call) const {
    if (!IsCallConnected(static_cast<int>(call))) return errors::CallDisconnected;
    return cfRepliesIsCallInRequest(call) ? errors::RequestInProgress : 0;
}

int QXPhone::cfCheckLineAndCall() const {
    return IsActive ? cfCheckCall(FCurrentCall) : errors::LineNotActive;
}

// "W" is the modem's dial modifier for waiting for the dial tone, so 5551234 becomes W5551234.
AnsiString QXPhone::cfDialString(const AnsiString& number) const {
    return WaitForDialTone ? "W" + number : number;
}

int QXPhone::DialNumber(const AnsiString& number, int connectionRefNum) {
    return cfDialNumber(number, false, connectionRefNum);
}

// Shared by DialNumber and PickUp. A return of 0 means only that the request was accepted; how the
// call fares comes later, with the reply and the call states. The fields that describe the bearer
// mode are changed only after lineMakeCall has accepted the request.
int QXPhone::cfDialNumber(const AnsiString& number, bool isPickup, int connectionRefNum) {
    if (!IsActive) return errors::LineNotActive;
    if (AddressID < 0) return errors::BadAddressID;
    if (!IsDialable(number)) return errors::BadDialNumber;

    const bool voice = FCurrentMediaMode == mmVoice;
    const bool fax = FCurrentMediaMode == mmFax;
    CallParams params{
        .addressID = static_cast<DWORD>(AddressID),
        .mediaModes = voice ? VoiceModes(FOwnLine.MediaModes) : LINEMEDIAMODE_DATAMODEM,
        .bearerMode = fax ? LINEBEARERMODE_PASSTHROUGH : LINEBEARERMODE_VOICE,
        .dialParams = FOwnLine.DefaultDialParams,
    };
    DWORD& wait = params.dialParams.dwWaitForDialtone;
    if (WaitForDialTone && !isPickup) wait = wait == 0 ? ShortDialToneWait : 0;

    const AnsiString dialString = isPickup ? PickUpNumber : cfDialString(number);
    // lineMakeCall returns before the handle of the new call is known and fills the cell in later.
    // The reply record shares the cell, so the memory outlives this method.
    const auto cell = std::make_shared<HCALL>();
    const TapiResult request = lineMakeCall(FLine, cell, fax ? "" : dialString, params);
    if (request < 0) return DialCodes(request);  // a call that is under way keeps its bearer mode

    FPassthroughOn = fax;
    // A data call is requested with the voice bearer mode but noted as data. FBearerMode is the
    // mode that cfPassthrough and cfHangupCall go back to when pass-through ends.
    FBearerMode = voice || fax ? params.bearerMode : LINEBEARERMODE_DATA;
    // A fax call is made with an empty dial string, and the number is kept here as a modem command
    // instead: 5551234 with WaitForDialTone set gives ATDW5551234 and a carriage return.
    // cfHangupCall clears it.
    if (fax) FaxDialCommand = "ATD" + dialString + "\r";
    return cfRepliesAdd(request, DialCodes,
                        {isPickup ? rtPickup : rtMakeCall, 0, connectionRefNum, cell});
}

// An offered call is answered; without one, a new call is made with PickUpNumber. The request
// check comes before both, so a second PickUp cannot overtake an answer that is still under way.
int QXPhone::PickUp(int connectionRefNum) {
    if (!IsActive) return errors::LineNotActive;
    if (IsConnected) return errors::CallInProgress;
    if (cfRepliesIsCallInRequest(FCurrentCall)) return errors::RequestInProgress;
    if (cfCallsIsOffered(FCurrentCall)) return Answer(connectionRefNum);
    if (const int error = cfDialNumber("", true, connectionRefNum)) return error;
    // Waiting messages are handled before the return, so handlers of the program can run inside
    // PickUp.
    Application.ProcessMessages();
    return 0;
}

int QXPhone::Answer(int connectionRefNum) {
    const HCALL call = FCurrentCall;
    if (!IsActive) return errors::LineNotActive;
    if (!cfCallsIsOffered(call)) return errors::CallNotOffered;
    if (cfRepliesIsCallInRequest(call)) return errors::RequestInProgress;
    // The bearer mode is read while the call is still only offered, because FBearerMode needs it
    // below. If reading fails, nothing has been answered or changed.
    Record<LINECALLINFO> info(sizeof(LINECALLINFO));
    if (lineGetCallInfo(call, info)) return errors::Failed;

    // A fax is answered by the fax component's own commands.
    const bool fax = FCurrentMediaMode == mmFax;
    const TapiResult request =
        fax ? lineSetCallParams(call, LINEBEARERMODE_PASSTHROUGH, FaxRate) : lineAnswer(call);
    if (request < 0) return AnswerCodes(request);

    FPassthroughOn = fax;
    FBearerMode = fax ? LINEBEARERMODE_PASSTHROUGH : info.Get().dwBearerMode;
    // Stored before the reply is in, so that cfReportCallState finds the number when the call
    // connects.
    cfCallsUpdateConnectionRefNum(call, connectionRefNum);
    // Only a data call gets the 40 seconds for the modems. Voice and fax calls get no extra time.
    return cfRepliesAdd(request, AnswerCodes, {rtAnswer, call},
                        FCurrentMediaMode == mmData ? CarrierAllowance : 0s);
}

// An empty result means that there is a call to hang up. 0 means that it has ended or is already
// being ended, and an error that the tables do not know it. Consultation calls are tested first,
// since they are not in the call table and would be taken for unknown.
std::optional<int> QXPhone::cfNothingToHangUp(HCALL call) {
    if (cfIsConsultCall(call)) {
        const bool ended =
            Set{ccsWaitingDisconnection, ccsDisconnected}.Has(cfConsultsGetState(call));
        return ended ? std::optional(0) : std::nullopt;
    }
    if (!cfCallsFind(call)) return errors::CallDisconnected;
    return cfCallsIsLive(call) ? std::nullopt : std::optional(0);
}

int QXPhone::Hangup() {
    return cfHangupCall(FCurrentCall);
}

// Ends a call together with the consultation and conference that hang on it, one request at a
// time. This method makes the first request, and cfTreatHangupReply makes the next as each reply
// comes in. The call becomes the current one even if there turns out to be nothing to hang up.
int QXPhone::cfHangupCall(HCALL call) {
    FCurrentCall = call;
    FaxDialCommand.clear();
    if (const auto result = cfNothingToHangUp(call)) return *result;
    // The call is looked at again after cfBeforeDisconnect, as it may have ended in the meantime.
    // If cfBeforeDisconnect returns false, the hangup stops here and still returns 0.
    if (!cfBeforeDisconnect(call) || cfNothingToHangUp(call)) return 0;

    HCALL consultation = 0;
    HCALL conference = 0;
    const bool alone = !cfIsPrimaryCall(call, consultation, conference);

    // Pass-through may be left over from an earlier call, and would answer an offered one.
    int result = 0;
    // The bearer mode is restored first, and the call is dropped only on the reply: the 1 in the
    // reply record leaves one step for cfTreatHangupReply. If the restoring is refused, the call
    // is dropped at once below, and the code of the refusal is returned unless the drop fails too.
    if (alone && FPassthroughOn && !cfCallsIsOffered(call) && !IsDestroying()) {
        const TapiResult restore = lineSetCallParams(call, FBearerMode, AnyRate);
        result = cfRepliesAdd(restore, TErrorMap(errors::Failed), {rtHangup, call, 1});
        if (result == 0) {
            cfWaitForDisconnection(call, restore);
            return 0;
        }
    }

    // The steps that remain after this drop, and also the index of what is dropped now. With a
    // conference it is 2: the conference goes now, the consultation on the reply that carries 2,
    // the call itself on the reply that carries 1. A call that stands alone has 0 and is dropped
    // right here.
    const int furtherSteps = conference ? 2 : consultation ? 1 : 0;
    const TapiResult drop = lineDrop(std::array{call, consultation, conference}[furtherSteps]);
    if (const int error = cfRepliesAdd(drop, DropCodes, {rtHangup, call, furtherSteps}))
        return error;
    cfWaitForDisconnection(call, drop);
    Application.ProcessMessages();
    return result;
}

// Besides telling the program, this sets ProgramDisconnect in the table entry. The disconnection
// that follows is then not reported as the far end hanging up, and a second hangup finds nothing
// to do.
void QXPhone::cfWaitForDisconnection(HCALL call, TapiResult request) {
    if (cfIsConsultCall(call)) {
        cfConsultsUpdateState(call, ccsWaitingDisconnection);
        cfConsultEvent(call, cfConsultsGetPrimaryCall(call), ccsWaitingDisconnection, request);
    } else {
        cfReportCallState(call, csWaitingDisconnection);
    }
}

// Takes the next step of a hangup. The handles are looked up afresh, because calls can end while a
// reply is awaited.
void QXPhone::cfTreatHangupReply(const TReply& reply) {
    const HCALL call = reply.CallHandle;
    HCALL consultation = 0;
    HCALL conference = 0;
    cfIsPrimaryCall(call, consultation, conference);

    // What is dropped at step 1, 2 and 3; the steps count down. A consultation call is in no call
    // table, yet is still there to be dropped.
    const bool there = cfCallsFind(call) || cfIsConsultCall(call);
    const HCALL stages[] = {there ? call : 0, consultation, conference};
    // Parts that have gone are passed over: if Param is 2 and the consultation no longer exists,
    // the call itself is dropped at step 1. With Param 0 the loop does not run and the hangup is
    // complete.
    for (int step = reply.Param; step > 0; --step) {
        if (!stages[step - 1]) continue;
        // The new record carries one step fewer, so each reply leads to one drop at most. If a
        // drop is refused, the error is reported and the remaining steps are not taken.
        if (cfRepliesAdd(lineDrop(stages[step - 1]), DropCodes, {rtHangup, call, step - 1})) {
            cfCallError(call, errors::HangupFailed);
        }
        return;
    }
}

// Hold and Unhold both wait for an rtHold reply. Which way the call went shows in its state, which
// NextState turns into csOnHold or csUnhold.
int QXPhone::Hold() {
    if (const int error = cfCheckLineAndCall()) return error;
    return cfRepliesAdd(lineHold(FCurrentCall), HoldCodes, {rtHold, FCurrentCall});
}

int QXPhone::Unhold() {
    if (const int error = cfCheckLineAndCall()) return error;
    return cfRepliesAdd(lineUnhold(FCurrentCall), HoldCodes, {rtHold, FCurrentCall});
}

int QXPhone::Passthrough(bool on) {
    return cfPassthrough(on, false, 0);
}

// If there is nothing to switch, the message is posted at once, so a window that waits for it is
// answered without a request. FPassthroughOn is not changed here in either case.
int QXPhone::cfPassthrough(bool on, bool fixedRate, HWND replyWindow) {
    if (const int error = cfCheckCall(FCurrentCall)) return error;
    if (on == FPassthroughOn || FBearerMode == LINEBEARERMODE_PASSTHROUGH) {
        PostMessage(replyWindow, WM_QXPHONE_PASSTHROUGH, 0, 0);
        return 0;
    }
    // Switching off returns to the mode that cfDialNumber or Answer noted for the call.
    const DWORD bearerMode = on ? LINEBEARERMODE_PASSTHROUGH : FBearerMode;
    return cfRepliesAdd(
        lineSetCallParams(FCurrentCall, bearerMode, fixedRate ? FaxRate : DataRates),
        PassthroughCodes,
        {rtPassthrough, FCurrentCall, on ? PassthroughOn : PassthroughOff, nullptr, replyWindow});
}

int QXPhone::GenerateDTMFDigits(const AnsiString& digits) {
    if (!IsConnected) return errors::CallDisconnected;
    return ToneCodes(lineGenerateDigits(FCurrentCall, digits));
}

// Watches for one tone of up to three frequencies; a frequency of 0 is an unused one. refNum
// travels with the request and identifies the tone when it is heard.
int QXPhone::MonitorTones(int refNum, int duration, int frequency1, int frequency2,
                          int frequency3) {
    if (!IsConnected) return errors::CallDisconnected;
    const LINEMONITORTONE tone[] = {
        {DWORD(refNum), DWORD(duration), DWORD(frequency1), DWORD(frequency2), DWORD(frequency3)}};
    return ToneCodes(lineMonitorTones(FCurrentCall, tone));
}

// An empty list of tones ends the monitoring.
int QXPhone::MonitorTonesCancel() {
    if (!IsConnected) return errors::CallDisconnected;
    return ToneCodes(lineMonitorTones(FCurrentCall, {}));
}

// Makes two requests in a fixed order: subcommand 1 with the second slot, then subcommand 2 with
// the first. If the first request is refused, the second is not made.
int QXPhone::DialogicListenStart(int firstSlot, int secondSlot) {
    if (!IsActive) return errors::LineNotActive;
    const auto listen = [&](DWORD subCommand, int slot) {
        const Bytes block = DialogicListenBlock(subCommand, slot);
        return cfRepliesAdd(lineDevSpecific(FLine, FCurrentCall, block), ListenCodes,
                            {rtDialogicListen});
    };
    if (const int error = listen(1, secondSlot)) return error;
    return listen(2, firstSlot);
}

// Stopping is another pair of listen requests, back to the slots held in the line's own
// DevSpecific values, so it can fail in the same ways as starting.
int QXPhone::DialogicListenStop() {
    return DialogicListenStart(FOwnLine.DevSpecific[1], FOwnLine.DevSpecific[3]);
}

}  // namespace marvix
