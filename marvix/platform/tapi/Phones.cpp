#include <marvix/platform/tapi/Packing.h>
#include <marvix/platform/tapi/Telephony.h>

#include <bit>

namespace marvix {
namespace {

constexpr DWORD MaxLevel = 0xFFFF;

constexpr TapiResult Packed(bool fits) {
    return fits ? 0 : PHONEERR_STRUCTURETOOSMALL;
}

/// Runs `work` on the line that has the phone device, for a program that has been initialised.
template <class Work>
TapiResult OnLine(HPHONEAPP app, int deviceID, Work work) {
    Telephony& telephony = Telephony::Instance();
    if (!telephony.IsApp(app)) return PHONEERR_INVALAPPHANDLE;
    LineDevice* line = telephony.Device(deviceID);
    if (!line) return PHONEERR_BADDEVICEID;
    return line->Phone() ? work(*line) : PHONEERR_NODEVICE;
}

template <class Work>
TapiResult OnPhone(HPHONE phone, Work work) {
    OpenPhone* open = Telephony::Instance().Phone(phone);
    return open ? work(*open) : PHONEERR_INVALPHONEHANDLE;
}

/// Puts a request to the phone, if `fits` finds its arguments within the phone's capabilities.
template <class Fits, class Request, class... Arguments>
TapiResult Ask(HPHONE phone, Fits fits, Request request, const Arguments&... arguments) {
    return OnPhone(phone, [&](const OpenPhone& open) {
        if (!open.owner) return PHONEERR_NOTOWNER;
        if (!fits(open.device->Caps())) return PHONEERR_INVALPARAM;
        return Telephony::Instance().Request(open.listener, [&](Reply reply) {
            return (open.device->*request)(arguments..., reply);
        });
    });
}

HookSwitchCaps CapsOf(DWORD device, const PhoneCaps& caps) {
    if (device == PHONEHOOKSWITCHDEV_HANDSET) return caps.handset;
    return device == PHONEHOOKSWITCHDEV_SPEAKER ? caps.speaker : HookSwitchCaps();
}

}  // namespace

TapiResult phoneInitializeExW(HPHONEAPP& app, TapiCallback callback) {
    app = Telephony::Instance().AddApp(callback);
    return 0;
}

TapiResult phoneShutdown(HPHONEAPP app) {
    return Telephony::Instance().RemoveApp(app) ? 0 : PHONEERR_INVALAPPHANDLE;
}

TapiResult phoneNegotiateAPIVersion(HPHONEAPP app, int deviceID, DWORD low, DWORD high,
                                    DWORD& version) {
    return OnLine(app, deviceID, [&](LineDevice&) {
        version = CommonVersion(low, high);
        return version ? 0 : PHONEERR_INCOMPATIBLEAPIVERSION;
    });
}

TapiResult phoneGetDevCaps(HPHONEAPP app, int deviceID, Record<PHONECAPS>& caps) {
    return OnLine(app, deviceID, [&](LineDevice& line) {
        return Packed(PackPhoneCaps(line.Phone()->Caps(), caps));
    });
}

TapiResult phoneOpen(HPHONEAPP app, int deviceID, HPHONE& phone, std::uintptr_t callbackInstance,
                     DWORD privilege) {
    return OnLine(app, deviceID, [&](LineDevice& line) {
        Telephony& telephony = Telephony::Instance();
        const bool owner = privilege == PHONEPRIVILEGE_OWNER;
        for (const auto& [handle, other] : telephony.phones) {
            if (owner && other.owner && other.line == &line) return PHONEERR_INUSE;
        }
        phone = telephony.NewHandle();
        const Listener listener{app, phone, callbackInstance};
        telephony.phones[phone] = {listener, &line, line.Phone(), line.Caps().wideStrings, owner};
        return 0;
    });
}

TapiResult phoneClose(HPHONE phone) {
    return Telephony::Instance().ClosePhone(phone) ? 0 : PHONEERR_INVALPHONEHANDLE;
}

TapiResult phoneSetStatusMessages(HPHONE phone, DWORD phoneStates) {
    return OnPhone(phone, [&](OpenPhone& open) {
        open.states = phoneStates;
        return 0;
    });
}

TapiResult phoneGetStatus(HPHONE phone, Record<PHONESTATUS>& status) {
    return OnPhone(phone, [&](const OpenPhone& open) {
        return Packed(PackPhoneStatus(open.device->Status(), status));
    });
}

TapiResult phoneGetRing(HPHONE phone, DWORD& mode, DWORD& volume) {
    return OnPhone(phone, [&](const OpenPhone& open) {
        if (open.device->Caps().ringModes == 0) return PHONEERR_OPERATIONUNAVAIL;
        const PhoneStatus status = open.device->Status();
        mode = status.ringMode;
        volume = status.ringVolume;
        return 0;
    });
}

TapiResult phoneGetLamp(HPHONE phone, DWORD lamp, DWORD& mode) {
    return OnPhone(phone, [&](const OpenPhone& open) {
        const PhoneStatus status = open.device->Status();
        if (lamp >= status.lampModes.size()) return PHONEERR_INVALPARAM;
        mode = status.lampModes[lamp];
        return 0;
    });
}

TapiResult phoneGetDisplay(HPHONE phone, Record<VARSTRING>& display) {
    return OnPhone(phone, [&](const OpenPhone& open) {
        return Packed(PackText(open.device->Status().display, open.wideStrings, display));
    });
}

TapiResult phoneSetHookSwitch(HPHONE phone, DWORD device, DWORD mode) {
    const auto fits = [&](const PhoneCaps& caps) {
        return std::has_single_bit(mode) && (CapsOf(device, caps).modes & mode);
    };
    return Ask(phone, fits, &PhoneDevice::SetHookSwitch, device, mode);
}

TapiResult phoneSetVolume(HPHONE phone, DWORD device, DWORD volume) {
    const auto fits = [&](const PhoneCaps& caps) { return CapsOf(device, caps).volume; };
    return Ask(phone, fits, &PhoneDevice::SetVolume, device, std::min(volume, MaxLevel));
}

TapiResult phoneSetGain(HPHONE phone, DWORD device, DWORD gain) {
    const auto fits = [&](const PhoneCaps& caps) { return CapsOf(device, caps).gain; };
    return Ask(phone, fits, &PhoneDevice::SetGain, device, std::min(gain, MaxLevel));
}

TapiResult phoneSetRing(HPHONE phone, DWORD mode, DWORD volume) {
    const auto fits = [&](const PhoneCaps& caps) { return mode <= caps.ringModes; };
    return Ask(phone, fits, &PhoneDevice::SetRing, mode, std::min(volume, MaxLevel));
}

TapiResult phoneSetLamp(HPHONE phone, DWORD lamp, DWORD mode) {
    const auto fits = [&](const PhoneCaps& caps) {
        return lamp < caps.lamps && std::has_single_bit(mode);
    };
    return Ask(phone, fits, &PhoneDevice::SetLamp, lamp, mode);
}

TapiResult phoneSetDisplay(HPHONE phone, DWORD row, DWORD column, ByteView text) {
    const auto fits = [&](const PhoneCaps& caps) {
        return row < std::max<DWORD>(caps.displayRows, 1) &&
               column < std::max<DWORD>(caps.displayColumns, 1);
    };
    return OnPhone(phone, [&](const OpenPhone& open) {
        const AnsiString plain = DecodeText(text, open.wideStrings).ToAnsi();
        return Ask(phone, fits, &PhoneDevice::SetDisplay, row, column, plain);
    });
}

}  // namespace marvix
