#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/tapi/Packing.h>
#include <marvix/platform/tapi/Telephony.h>

namespace marvix {
namespace {

/// Runs `work` on a line device, for a program that has been initialised.
template <class Work>
TapiResult OnDevice(HLINEAPP app, int deviceID, Work work) {
    Telephony& telephony = Telephony::Instance();
    if (!telephony.IsApp(app)) return LINEERR_INVALAPPHANDLE;
    LineDevice* device = telephony.Device(deviceID);
    return device ? work(*device) : LINEERR_BADDEVICEID;
}

TapiResult PackID(std::optional<DWORD> id, Record<VARSTRING>& record) {
    if (!id) return LINEERR_NODEVICE;
    Bytes word;
    AppendLittleEndian<DWORD>(word, *id);
    return LinePacked(PackBlock(word, record));
}

std::optional<DWORD> WaveID(LineDevice& device, WaveDirection direction) {
    const auto wave = device.Wave(direction);
    return wave ? waveGetDevId(direction, wave.get()) : std::nullopt;
}

TapiResult GetLineID(const OpenLine& line, Record<VARSTRING>& id, std::string_view deviceClass) {
    const auto itself = [&](bool present) {
        return present ? std::optional<DWORD>(line.deviceID) : std::nullopt;
    };
    if (deviceClass == WaveInClass) return PackID(WaveID(*line.device, WaveDirection::Input), id);
    if (deviceClass == WaveOutClass) return PackID(WaveID(*line.device, WaveDirection::Output), id);
    if (deviceClass == DataModemClass) return PackID(itself(IsModem(line.caps)), id);
    if (deviceClass == PhoneClass) return PackID(itself(line.device->Phone()), id);
    return LINEERR_INVALDEVICECLASS;
}

TapiResult GetCallModem(const OpenCall& entry, Record<VARSTRING>& id) {
    if (!entry.owner) return LINEERR_NOTOWNER;
    auto modem = entry.call->Modem();
    if (!modem) return LINEERR_NODEVICE;
    // A handle that did not fit could never be closed.
    if (id.bytes.size() < sizeof(VARSTRING) + sizeof(CommHandle)) return PackID(0, id);
    return PackID(CreateCommHandle(std::move(modem)), id);
}

}  // namespace

TapiResult lineInitializeExW(HLINEAPP& app, TapiCallback callback, DWORD& numDevs) {
    Telephony& telephony = Telephony::Instance();
    numDevs = static_cast<DWORD>(telephony.Devices().size());
    app = telephony.AddApp(callback);
    return 0;
}

TapiResult lineShutdown(HLINEAPP app) {
    return Telephony::Instance().RemoveApp(app) ? 0 : LINEERR_INVALAPPHANDLE;
}

TapiResult lineNegotiateAPIVersion(HLINEAPP app, int deviceID, DWORD low, DWORD high,
                                   DWORD& version, LINEEXTENSIONID& extension) {
    return OnDevice(app, deviceID, [&](LineDevice& device) {
        version = CommonVersion(low, high);
        extension = device.Caps().extensionID;
        return version ? 0 : LINEERR_INCOMPATIBLEAPIVERSION;
    });
}

TapiResult lineNegotiateExtVersion(HLINEAPP app, int deviceID, DWORD& version) {
    return OnDevice(app, deviceID, [&](LineDevice& device) {
        version = device.Caps().extensionVersion;
        return version ? 0 : LINEERR_OPERATIONUNAVAIL;
    });
}

TapiResult lineGetDevCaps(HLINEAPP app, int deviceID, Record<LINEDEVCAPS>& caps) {
    return OnDevice(app, deviceID, [&](LineDevice& device) {
        return LinePacked(PackDevCaps(device.Caps(), caps));
    });
}

TapiResult lineGetAddressCaps(HLINEAPP app, int deviceID, int addressID,
                              Record<LINEADDRESSCAPS>& caps) {
    return OnDevice(app, deviceID, [&](LineDevice& device) {
        const LineCaps line = device.Caps();
        if (addressID < 0 || addressID >= std::ssize(line.addresses)) return LINEERR_INVALADDRESSID;
        return LinePacked(PackAddressCaps(line, addressID, caps));
    });
}

TapiResult lineOpen(HLINEAPP app, int deviceID, HLINE& line, std::uintptr_t callbackInstance,
                    DWORD privileges, DWORD mediaModes) {
    return OnDevice(app, deviceID, [&](LineDevice& device) {
        Telephony& telephony = Telephony::Instance();
        const LineCaps caps = device.Caps();
        if (mediaModes & ~caps.mediaModes) return LINEERR_INVALMEDIAMODE;
        if (!telephony.IsOpen(&device)) {
            if (IsModem(caps)) device.Configure(LoadModemConfig(caps.name));
            if (const TapiResult refusal = device.Open()) return refusal;
        }
        line = telephony.NewHandle();
        telephony.AddLine(
            {{app, line, callbackInstance}, &device, deviceID, caps, privileges, mediaModes});
        return 0;
    });
}

TapiResult lineClose(HLINE line) {
    return Telephony::Instance().CloseLine(line) ? 0 : LINEERR_INVALLINEHANDLE;
}

TapiResult lineSetStatusMessages(HLINE line, DWORD lineStates) {
    OpenLine* open = Telephony::Instance().Line(line);
    if (!open) return LINEERR_INVALLINEHANDLE;
    open->states = lineStates;
    return 0;
}

TapiResult lineGetID(HLINE line, DWORD addressID, HCALL call, DWORD select, Record<VARSTRING>& id,
                     std::string_view deviceClass) {
    Telephony& telephony = Telephony::Instance();
    if (select == LINECALLSELECT_CALL) {
        const OpenCall* entry = telephony.Call(call);
        if (!entry || !entry->call) return LINEERR_INVALCALLHANDLE;
        if (deviceClass == DataModemClass) return GetCallModem(*entry, id);
        line = entry->listener.handle;
    }
    const OpenLine* open = telephony.Line(line);
    if (!open) return LINEERR_INVALLINEHANDLE;
    if (select == LINECALLSELECT_ADDRESS && addressID >= open->caps.addresses.size()) {
        return LINEERR_INVALADDRESSID;
    }
    return GetLineID(*open, id, deviceClass);
}

TapiResult lineDevSpecific(HLINE line, HCALL call, ByteView block) {
    Telephony& telephony = Telephony::Instance();
    const OpenLine* open = telephony.Line(line);
    if (!open) return LINEERR_INVALLINEHANDLE;
    const OpenCall* entry = telephony.Call(call);
    if (call && (!entry || entry->listener.handle != line)) return LINEERR_INVALCALLHANDLE;
    return telephony.Request(open->listener, [&](Reply reply) {
        return open->device->DevSpecific(entry ? entry->call.get() : nullptr, block, reply);
    });
}

}  // namespace marvix
