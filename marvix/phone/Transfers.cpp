// What involves two calls: transfers, consultations and conferences.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TConsultCallState;
using enum TRequestType;

namespace {

constexpr TErrorMap TransferCodes{errors::CallFailed,
                                  {{LINEERR_INVALADDRESS, errors::BadDialNumber},
                                   {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                                   {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

constexpr TErrorMap SetupCodes{errors::Failed,
                               {{LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                                {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                                {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

constexpr TErrorMap DialCodes{errors::CallFailed,
                              {{LINEERR_INVALADDRESS, errors::BadDialNumber},
                               {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

}  // namespace

int QXPhone::cfCheckLineAndCalls(int callA, int callB) const {
    if (!IsActive) return errors::LineNotActive;
    if (!IsCallConnected(callB)) return errors::CallDisconnected;
    if (const int error = cfCheckCall(callA)) return error;
    return cfCheckCall(callB);
}

int QXPhone::cfHandOver(TapiResult request, const TReply& reply) {
    if (const int error = cfRepliesAdd(request, TransferCodes, reply)) return error;
    for (const HCALL call : reply.Transferred) cfSetProgramDisconnectFlag(call);
    return 0;
}

int QXPhone::Transfer(const AnsiString& number) {
    if (const int error = cfCheckLineAndCall()) return error;
    const HCALL call = FCurrentCall;
    return cfHandOver(lineBlindTransfer(call, number),
                      {.RequestType = rtBlindTransfer, .CallHandle = call, .Transferred = {call}});
}

int QXPhone::TransferAToB(int callA, int callB) {
    if (const int error = cfCheckLineAndCalls(callA, callB)) return error;
    const HCALL a = callA;
    const HCALL b = callB;
    return cfHandOver(lineCompleteTransfer(a, b, nullptr, LINETRANSFERMODE_TRANSFER),
                      {.RequestType = rtTransferAToB, .CallHandle = a, .Transferred = {a, b}});
}

int QXPhone::CreateConferenceCall(int callA, int callB, int connectionRefNum) {
    if (const int error = cfCheckLineAndCalls(callA, callB)) return error;
    const auto cell = std::make_shared<HCALL>();
    return cfRepliesAdd(lineCompleteTransfer(callA, callB, cell, LINETRANSFERMODE_CONFERENCE),
                        TransferCodes, {rtConference, 0, connectionRefNum, cell});
}

int QXPhone::ConsultCallDialNumber(TConsultCallMode mode, const AnsiString& number) {
    const HCALL call = FCurrentCall;
    if (const int error = cfCheckCall(call)) return error;
    if (!IsDialable(number)) return errors::BadDialNumber;

    cfConsultsClearAbandoned();
    const TConsults entry{.PrimaryCall = call, .Number = number, .Mode = mode};
    const TapiResult request =
        mode == TConsultCallMode::ccmTransfer
            ? lineSetupTransfer(call, entry.ConsultCallCell)
            : lineSetupConference(call, entry.ConferenceCallCell, entry.ConsultCallCell);
    if (request > 0) FConsults.push_back(entry);
    return cfRepliesAdd(request, SetupCodes, {rtConsultSetup, call, 0, entry.ConsultCallCell});
}

void QXPhone::cfConsultCallDialNumber(const AnsiString& number, HCALL primaryCall,
                                      HCALL consultCall) {
    const TapiResult request = lineDial(consultCall, cfDialString(number));
    if (const int error = cfRepliesAdd(request, DialCodes, {rtConsultDial, consultCall})) {
        cfConsultEvent(consultCall, primaryCall, ccsError, error);
    }
}

int QXPhone::ConsultCallComplete() {
    if (!IsActive) return errors::LineNotActive;
    const HCALL primary = FCurrentCall;
    const TConsults* entry = cfConsultsFindPrimary(primary);
    if (!entry) return errors::NoConsultationCall;
    const HCALL call = *entry->ConsultCallCell;
    if (cfRepliesIsCallInRequest(call)) return errors::RequestInProgress;

    TReply reply{.RequestType = rtConsultEnd, .CallHandle = call, .Transferred = {call}};
    if (entry->Mode == TConsultCallMode::ccmTransfer) {
        reply.Transferred.push_back(primary);
        return cfHandOver(lineCompleteTransfer(primary, call, nullptr, LINETRANSFERMODE_TRANSFER),
                          reply);
    }
    const HCALL conference = *entry->ConferenceCallCell;
    return conference ? cfHandOver(lineAddToConference(conference, call), reply) : errors::Failed;
}

int QXPhone::ConsultCallCancel() {
    return cfConsultCallCancel(cfConsultsFindPrimary(FCurrentCall));
}

int QXPhone::cfConsultCallCancel(const TConsults* entry) {
    if (!entry || Set{ccsError, ccsDisconnected}.Has(entry->State))
        return errors::NoConsultationCall;
    const HCALL call = *entry->ConsultCallCell;
    return cfRepliesAdd(lineDrop(call), TErrorMap(errors::Failed), {rtConsultEnd, call});
}

}  // namespace marvix
