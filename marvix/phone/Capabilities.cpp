// What a line and its phone device can do.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {

using enum TLineCap;

namespace {

constexpr DWORD OldestVersion = 0x00010003;

constexpr TRecordSizes DevCapsSizes{1072, 268};
constexpr TRecordSizes AddressCapsSizes{912, 228};
constexpr TRecordSizes PhoneCapsSizes{720, 180};

constexpr DWORD FaxModes = LINEMEDIAMODE_G3FAX | LINEMEDIAMODE_G4FAX;
constexpr DWORD ModesWithDevices = LINEMEDIAMODE_AUTOMATEDVOICE | LINEMEDIAMODE_DATAMODEM;
constexpr DWORD KnownModes =
    LINEMEDIAMODE_UNKNOWN | LINEMEDIAMODE_INTERACTIVEVOICE | ModesWithDevices | FaxModes;

constexpr LINEEXTENSIONID DialogicExtensions[] = {
    {0x426B0F40, 0x1020D530, 0x60009ABA, 0x171FB008},
    {0xE7267521, 0x101FF290, 0xC00075A6, 0x8C8D8D4F},
    {0xBF819AC0, 0x1021F498, 0xC00056A4, 0xE6D81D4F},
};

constexpr TErrorMap VersionCodes{errors::TapiVersion,
                                 {{LINEERR_BADDEVICEID, errors::BadLineDevice},
                                  {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                                  {LINEERR_NOMEM, errors::OutOfMemory},
                                  {PHONEERR_ALLOCATED, errors::LineAllocated},
                                  {PHONEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                                  {PHONEERR_NOMEM, errors::OutOfMemory}}};

constexpr TErrorMap CapsCodes{errors::Failed,
                              {{LINEERR_BADDEVICEID, errors::BadLineDevice},
                               {LINEERR_NODEVICE, errors::NoLineDevice},
                               {LINEERR_NOMEM, errors::OutOfMemory}}};

constexpr TErrorMap QueryOpenCodes{errors::LineOpen,
                                   {{LINEERR_ALLOCATED, errors::LineAllocated},
                                    {LINEERR_INUSE, errors::LineAllocated},
                                    {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                                    {LINEERR_BADDEVICEID, errors::BadLineDevice},
                                    {LINEERR_NOMEM, errors::OutOfMemory}}};

// Without the device, the record stays empty and tells of nothing.
constexpr TErrorMap PhoneCapsCodes{errors::LineSetup, {{PHONEERR_NODEVICE, 0}}};

void IncludeIf(bool present, TLineCap cap, TLineCaps& caps) {
    if (present) caps.Include(cap);
}

bool HasWideStrings(const LINEDEVCAPS& caps) {
    return caps.dwStringFormat == STRINGFORMAT_DBCS || caps.dwStringFormat == STRINGFORMAT_UNICODE;
}

int TakeDevCaps(const Record<LINEDEVCAPS>& record, TLineDeviceInfo& info) {
    const LINEDEVCAPS caps = record.Get();
    const auto block = record.Read(caps.DevSpecific);
    if (!block) return errors::Failed;
    info.DevSpecific = {};
    if (block->size() == sizeof info.DevSpecific) {
        for (std::size_t i = 0; i < info.DevSpecific.size(); ++i) {
            info.DevSpecific[i] = LoadLittleEndian<int>(*block, i * sizeof(int));
        }
    }
    info.WideStrings = HasWideStrings(caps);
    info.DefaultDialParams = caps.DefaultDialParams;
    info.MediaModes = caps.dwMediaModes & KnownModes;
    info.FaxMediaModes = caps.dwMediaModes & FaxModes;

    // Listening for both the start and the end of a tone would report each digit twice.
    const DWORD offered = caps.dwMonitorDigitModes;
    const DWORD pulse = offered & LINEDIGITMODE_PULSE;
    const DWORD tone =
        offered & (offered & LINEDIGITMODE_DTMF ? LINEDIGITMODE_DTMF : LINEDIGITMODE_DTMFEND);
    info.DigitModes = pulse | tone;
    IncludeIf(pulse, lcDigitPulseDetect, info.Caps);
    IncludeIf(tone, lcDigitToneDetect, info.Caps);
    return 0;
}

/// `first` is lcExtDevAux or lcExtDevHandset, which its six companions follow in this order.
void TakeHookSwitch(const PHONECAPS& phone, DWORD device, DWORD modes, TLineCap first,
                    TLineCaps& caps) {
    if (!(phone.dwHookSwitchDevs & device)) return;
    int cap = static_cast<int>(first);
    for (const DWORD present :
         {device, modes & PHONEHOOKSWITCHMODE_ONHOOK, modes & PHONEHOOKSWITCHMODE_MIC,
          modes & PHONEHOOKSWITCHMODE_SPEAKER, modes & PHONEHOOKSWITCHMODE_MICSPEAKER,
          phone.dwGainFlags & device, phone.dwVolumeFlags & device}) {
        IncludeIf(present, static_cast<TLineCap>(cap++), caps);
    }
}

template <class Fixed>
int ReadName(const Record<Fixed>& record, RecordField field, bool wide, WideString& name) {
    return field.IsEmpty() ? errors::NoDeviceName : gfReadText(record, field, wide, name);
}

}  // namespace

int QXPhone::cfNegotiate(int lineID, TLineDeviceInfo& info) {
    if (const int error = cfLineInitialize()) return error;
    LINEEXTENSIONID extension{};
    const TapiResult result = lineNegotiateAPIVersion(
        FLineApp, lineID, OldestVersion, TAPI_CURRENT_VERSION, info.APIVersion, extension);
    if (result) return VersionCodes(result);
    if (std::ranges::count(DialogicExtensions, extension)) {
        lineNegotiateExtVersion(FLineApp, lineID, info.ExtVersion);
    }
    return 0;
}

int QXPhone::cfLineGetDevCaps(int lineID, Record<LINEDEVCAPS>& devCaps) const {
    return gfReadRecord(devCaps, DevCapsSizes, CapsCodes,
                        [&](auto& record) { return lineGetDevCaps(FLineApp, lineID, record); });
}

int QXPhone::cfLineGetAddressCaps(int lineID, int addressID, Record<LINEADDRESSCAPS>& addressCaps,
                                  const TErrorMap& codes) const {
    return gfReadRecord(addressCaps, AddressCapsSizes, codes, [&](auto& record) {
        return lineGetAddressCaps(FLineApp, lineID, addressID, record);
    });
}

int QXPhone::GetLineCaps(int lineID, TLineCaps& caps) {
    const bool own = lineID == FLineID;
    if (own && FOwnLine.Describes(lineID)) {
        caps = FOwnLine.Caps;
        return 0;
    }
    const bool ask = !FLastQueried.Describes(lineID);
    if (ask) FLastQueried = {};
    const int result = ask ? cfGetLineCapsI(lineID, FLastQueried) : 0;
    if (own) FOwnLine = FLastQueried;
    caps = FLastQueried.Caps;
    if (ask && FLastQueried.Valid) Application.ProcessMessages();
    return result;
}

int QXPhone::cfGetLineCapsI(int lineID, TLineDeviceInfo& info) {
    Record<LINEDEVCAPS> devCaps;
    Record<LINEADDRESSCAPS> addressCaps;
    if (const int error = cfNegotiate(lineID, info)) return error;
    if (const int error = cfLineGetDevCaps(lineID, devCaps)) return error;
    if (const int error = TakeDevCaps(devCaps, info)) return error;
    // The line's address is asked about only for its IDs: any refusal fails the query alike.
    if (const int error = cfLineGetAddressCaps(lineID, 0, addressCaps, TErrorMap(errors::Failed)))
        return error;

    constexpr DWORD Identified = LINECALLPARTYID_NAME | LINECALLPARTYID_ADDRESS;
    IncludeIf(addressCaps.Get().dwCallerIDFlags & Identified, lcCallerID, info.Caps);
    IncludeIf(addressCaps.Get().dwCalledIDFlags & Identified, lcCalledID, info.Caps);
    if (!(info.MediaModes & ModesWithDevices)) return 0;

    HLINE line = 0;
    const TapiResult opened = lineOpen(FLineApp, lineID, line, 0, LINECALLPRIVILEGE_MONITOR, 0);
    if (opened) return QueryOpenCodes(opened);
    const Finally close([&] { lineClose(line); });
    if (const int error = cfGetLineCapsII(line, info)) return error;
    info.Valid = true;
    info.CachedLineID = lineID;
    return 0;
}

int QXPhone::cfGetLineCapsII(HLINE line, TLineDeviceInfo& info) {
    const auto getID = [&](std::string_view deviceClass, int& id) {
        return cfLineGetID(line, 0, 0, LINECALLSELECT_LINE, deviceClass, id);
    };
    if (info.MediaModes & LINEMEDIAMODE_AUTOMATEDVOICE) {
        if (const int error = getID(WaveInClass, info.WaveRecID)) return error;
        if (const int error = getID(WaveOutClass, info.WavePlayID)) return error;
        IncludeIf(info.WaveRecID >= 0 || info.WavePlayID >= 0, lcWavePlayRec, info.Caps);
    }
    if (const int error = getID(DataModemClass, info.DataModemID)) return error;
    IncludeIf(info.DataModemID >= 0, lcDataDevice, info.Caps);

    int phoneID = NoDeviceID;
    if (const int error = getID(PhoneClass, phoneID)) return error;
    return phoneID >= 0 ? cfGetPhoneCaps(phoneID, info) : 0;
}

int QXPhone::cfGetPhoneCaps(int phoneID, TLineDeviceInfo& info) {
    const TapiResult negotiated = phoneNegotiateAPIVersion(
        FPhoneApp, phoneID, OldestVersion, TAPI_CURRENT_VERSION, info.PhoneAPIVersion);
    if (negotiated) return VersionCodes(negotiated);
    Record<PHONECAPS> record;
    const auto query = [&](auto& into) { return phoneGetDevCaps(FPhoneApp, phoneID, into); };
    if (const int error = gfReadRecord(record, PhoneCapsSizes, PhoneCapsCodes, query)) return error;

    const PHONECAPS phone = record.Get();
    info.NumOfRings = static_cast<int>(phone.dwNumRingModes);
    info.NumOfLamps = static_cast<int>(phone.dwNumButtonLamps);
    info.NumOfDisplayRows = static_cast<int>(phone.dwDisplayNumRows);
    info.NumOfDisplayCols = static_cast<int>(phone.dwDisplayNumColumns);
    TakeHookSwitch(phone, PHONEHOOKSWITCHDEV_SPEAKER, phone.dwSpeakerHookSwitchModes, lcExtDevAux,
                   info.Caps);
    TakeHookSwitch(phone, PHONEHOOKSWITCHDEV_HANDSET, phone.dwHandsetHookSwitchModes,
                   lcExtDevHandset, info.Caps);
    if (info.Caps.Has(lcExtDevAux) || info.Caps.Has(lcExtDevHandset)) info.PhoneID = phoneID;
    return 0;
}

int QXPhone::GetNumberOfAddresses(int lineID, int& count) {
    TLineDeviceInfo versions;
    Record<LINEDEVCAPS> caps;
    if (const int error = cfNegotiate(lineID, versions)) return error;
    if (const int error = cfLineGetDevCaps(lineID, caps)) return error;
    count = static_cast<int>(caps.Get().dwNumAddresses);
    return 0;
}

int QXPhone::GetLineName(int lineID, WideString& name) {
    name.clear();
    TLineDeviceInfo versions;
    Record<LINEDEVCAPS> caps;
    if (const int error = cfNegotiate(lineID, versions)) return error;
    if (const int error = cfLineGetDevCaps(lineID, caps)) return error;
    return ReadName(caps, caps.Get().LineName, HasWideStrings(caps.Get()), name);
}

int QXPhone::GetAddressName(int lineID, int addressID, WideString& name) {
    name.clear();
    TLineDeviceInfo versions;
    Record<LINEADDRESSCAPS> caps;
    if (const int error = cfNegotiate(lineID, versions)) return error;
    if (const int error = cfLineGetAddressCaps(lineID, addressID, caps, CapsCodes)) return error;
    return ReadName(caps, caps.Get().Address, true, name);
}

}  // namespace marvix
