// The wave devices and the modem behind a line, an address or a call.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {
namespace {

constexpr TRecordSizes IDSizes{96, 24};
constexpr TRecordSizes CallInfoSizes{648, 324};

// A kind of device that the line does not have is no error.
constexpr TErrorMap IDCodes{0,
                            {{LINEERR_ALLOCATED, errors::LineAllocated},
                             {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                             {LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                             {LINEERR_INVALADDRESS, errors::BadDialNumber},
                             {LINEERR_INVALADDRESSID, errors::BadAddressID},
                             {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                             {LINEERR_INVALMEDIAMODE, errors::MediaModeUnsupported}}};

constexpr TErrorMap CallInfoCodes{errors::Failed,
                                  {{LINEERR_ALLOCATED, errors::LineAllocated},
                                   {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                                   {LINEERR_CALLUNAVAIL, errors::LineUnavailable},
                                   {LINEERR_INVALCALLHANDLE, errors::BadCallHandle},
                                   {LINEERR_NOMEM, errors::OutOfMemory}}};

}  // namespace

int QXPhone::cfLineGetID(HLINE line, DWORD addressID, HCALL call, DWORD select,
                         std::string_view deviceClass, int& id) {
    id = NoDeviceID;
    Record<VARSTRING> record;
    const int error = gfReadRecord(record, IDSizes, IDCodes, [&](auto& into) {
        return lineGetID(line, addressID, call, select, into, deviceClass);
    });
    if (error || record.Get().String.IsEmpty()) return error;
    const auto word = record.Read(record.Get().String);
    if (!word || word->size() < sizeof id) return errors::Failed;
    id = LoadLittleEndian<int>(*word);
    return 0;
}

int QXPhone::cfGetWaveID(TIdentifierType type, int identifier, std::string_view deviceClass,
                         int lineWave, int& id) {
    if (!IsActive) return errors::LineNotActive;
    const bool ofCall = type == TIdentifierType::itCallHandle;
    if (!ofCall && identifier < 0) return errors::BadAddressID;
    const int result =
        ofCall ? cfLineGetID(FLine, 0, identifier, LINECALLSELECT_CALL, deviceClass, id)
               : cfLineGetID(FLine, identifier, 0, LINECALLSELECT_ADDRESS, deviceClass, id);
    if (result == 0 && id == NoDeviceID) id = lineWave;
    return result;
}

int QXPhone::GetWaveRecIDFrom(TIdentifierType identifierType, int identifier, int& id) {
    return cfGetWaveID(identifierType, identifier, WaveInClass, FOwnLine.WaveRecID, id);
}

int QXPhone::GetWavePlayIDFrom(TIdentifierType identifierType, int identifier, int& id) {
    return cfGetWaveID(identifierType, identifier, WaveOutClass, FOwnLine.WavePlayID, id);
}

int QXPhone::GetCommHandle(CommHandle& handle) {
    handle = 0;
    if (!IsConnected) return errors::CallDisconnected;
    const auto known = std::ranges::find(FCommHandles, FCurrentCall, &TCommHandle::FCommHandleCall);
    if (known != FCommHandles.end()) {
        handle = known->FCommHandle;
        return 0;
    }
    int id = NoDeviceID;
    cfLineGetID(0, 0, FCurrentCall, LINECALLSELECT_CALL, DataModemClass, id);
    if (id == NoDeviceID) return errors::Failed;
    handle = id;
    FCommHandles.push_back({FCurrentCall, handle});
    return 0;
}

void QXPhone::cfCloseCommHandle(HCALL call) {
    const auto known = std::ranges::find(FCommHandles, call, &TCommHandle::FCommHandleCall);
    if (known == FCommHandles.end()) return;
    CloseHandle(known->FCommHandle);
    FCommHandles.erase(known);
}

int QXPhone::GetAddressID(int callHandle, int& addressID) {
    Record<LINECALLINFO> info;
    const auto query = [&](auto& record) { return lineGetCallInfo(callHandle, record); };
    if (const int error = gfReadRecord(info, CallInfoSizes, CallInfoCodes, query)) return error;
    addressID = static_cast<int>(info.Get().dwAddressID);
    return 0;
}

}  // namespace marvix
