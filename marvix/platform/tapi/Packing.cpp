#include <marvix/platform/base/Utf16.h>
#include <marvix/platform/tapi/Packing.h>
#include <marvix/platform/tapi/Tapi.h>

#include <cstring>

namespace marvix {
namespace {

template <class Fixed>
class Packer {
public:
    Fixed fixed;

    void Block(RecordField& field, ByteView block) {
        if (block.empty()) return;
        field = {static_cast<DWORD>(block.size()), Size()};
        FFields.push_back(&field);
        Append(FTail, block);
    }

    void Text(RecordField& field, const AnsiString& text, bool wide) {
        if (!text.empty()) Block(field, EncodeText(text + '\0', wide));
    }

    bool Into(Record<Fixed>& record) {
        const auto total = static_cast<DWORD>(record.bytes.size());
        if (total < sizeof fixed) return false;
        const DWORD needed = Size();
        if (needed > total) {
            for (RecordField* field : FFields) *field = {};
            FTail.clear();
        }
        fixed.Header = {total, needed, Size()};
        std::memcpy(record.bytes.data(), &fixed, sizeof fixed);
        std::ranges::copy(FTail, record.bytes.begin() + sizeof fixed);
        return true;
    }

private:
    [[nodiscard]] DWORD Size() const { return static_cast<DWORD>(sizeof fixed + FTail.size()); }

    std::vector<RecordField*> FFields;
    Bytes FTail;
};

constexpr DWORD StringFormat(bool wide) {
    return wide ? STRINGFORMAT_UNICODE : STRINGFORMAT_ASCII;
}

constexpr DWORD HookSwitchDevs(bool handset, bool speaker) {
    return (handset ? PHONEHOOKSWITCHDEV_HANDSET : 0) | (speaker ? PHONEHOOKSWITCHDEV_SPEAKER : 0);
}

}  // namespace

Bytes EncodeText(const WideString& text, bool wide) {
    if (wide) return ToUtf16LE(text);
    const AnsiString narrow = text.ToAnsi();
    return {narrow.begin(), narrow.end()};
}

WideString DecodeText(ByteView bytes, bool wide) {
    if (!wide) return AsText(bytes).substr(0, AsText(bytes).find('\0'));
    WideString text;
    for (std::size_t at = 0; at + sizeof(WORD) <= bytes.size(); at += sizeof(WORD)) {
        const auto unit = LoadLittleEndian<WORD>(bytes, at);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

bool PackDevCaps(const LineCaps& caps, Record<LINEDEVCAPS>& record) {
    Packer<LINEDEVCAPS> packer;
    LINEDEVCAPS& fixed = packer.fixed;
    fixed.dwStringFormat = StringFormat(caps.wideStrings);
    fixed.dwNumAddresses = static_cast<DWORD>(caps.addresses.size());
    fixed.dwMediaModes = caps.mediaModes;
    fixed.dwMonitorDigitModes = caps.digitModes;
    fixed.DefaultDialParams = caps.dialParams;
    packer.Block(fixed.DevSpecific, caps.devSpecific);
    packer.Text(fixed.LineName, caps.name, caps.wideStrings);
    return packer.Into(record);
}

bool PackAddressCaps(const LineCaps& caps, int addressID, Record<LINEADDRESSCAPS>& record) {
    Packer<LINEADDRESSCAPS> packer;
    packer.fixed.dwCallerIDFlags = caps.callerIDFlags;
    packer.fixed.dwCalledIDFlags = caps.calledIDFlags;
    packer.Text(packer.fixed.Address, caps.addresses.at(addressID), true);
    return packer.Into(record);
}

bool PackCallInfo(const CallInfo& info, bool wide, Record<LINECALLINFO>& record) {
    Packer<LINECALLINFO> packer;
    LINECALLINFO& fixed = packer.fixed;
    const auto party = [&](LINECALLPARTY& to, const PartyID& from) {
        to.dwFlags = from.flags;
        packer.Text(to.Number, from.number, wide);
        packer.Text(to.Name, from.name, wide);
    };
    fixed.dwAddressID = info.addressID;
    fixed.dwBearerMode = info.bearerMode;
    fixed.dwOrigin = info.origin;
    fixed.dwReason = info.reason;
    party(fixed.CallerID, info.caller);
    party(fixed.CalledID, info.called);
    party(fixed.ConnectedID, info.connected);
    party(fixed.RedirectionID, info.redirection);
    party(fixed.RedirectingID, info.redirecting);
    packer.Text(fixed.Display, info.display, wide);
    packer.Text(fixed.UserUserInfo, info.userUserInfo, wide);
    return packer.Into(record);
}

bool PackPhoneCaps(const PhoneCaps& caps, Record<PHONECAPS>& record) {
    Packer<PHONECAPS> packer;
    packer.fixed = {
        .dwHookSwitchDevs = HookSwitchDevs(caps.handset.modes != 0, caps.speaker.modes != 0),
        .dwHandsetHookSwitchModes = caps.handset.modes,
        .dwSpeakerHookSwitchModes = caps.speaker.modes,
        .dwVolumeFlags = HookSwitchDevs(caps.handset.volume, caps.speaker.volume),
        .dwGainFlags = HookSwitchDevs(caps.handset.gain, caps.speaker.gain),
        .dwDisplayNumRows = caps.displayRows,
        .dwDisplayNumColumns = caps.displayColumns,
        .dwNumRingModes = caps.ringModes,
        .dwNumButtonLamps = caps.lamps,
    };
    return packer.Into(record);
}

bool PackPhoneStatus(const PhoneStatus& status, Record<PHONESTATUS>& record) {
    Packer<PHONESTATUS> packer;
    packer.fixed.dwHandsetHookSwitchMode = status.handsetMode;
    packer.fixed.dwSpeakerHookSwitchMode = status.speakerMode;
    return packer.Into(record);
}

bool PackBlock(ByteView block, Record<VARSTRING>& record) {
    Packer<VARSTRING> packer;
    packer.Block(packer.fixed.String, block);
    return packer.Into(record);
}

bool PackText(const AnsiString& text, bool wide, Record<VARSTRING>& record) {
    Packer<VARSTRING> packer;
    packer.fixed.dwStringFormat = StringFormat(wide);
    packer.Text(packer.fixed.String, text, wide);
    return packer.Into(record);
}

bool PackTranslation(const AnsiString& dialable, const AnsiString& displayable, DWORD country,
                     Record<LINETRANSLATEOUTPUT>& record) {
    Packer<LINETRANSLATEOUTPUT> packer;
    packer.fixed.dwCurrentCountry = country;
    packer.Text(packer.fixed.DialableString, dialable, false);
    packer.Text(packer.fixed.DisplayableString, displayable, false);
    return packer.Into(record);
}

}  // namespace marvix
