#include <marvix/platform/tapi/FieldDialog.h>
#include <marvix/platform/tapi/Packing.h>
#include <marvix/platform/tapi/Settings.h>
#include <marvix/platform/tapi/Telephony.h>

namespace marvix {
namespace {

constexpr std::string_view Digits = "0123456789";
constexpr std::string_view DialKeys = "0123456789*#,W";

struct Location {
    AnsiString country = "1";
    AnsiString area;
    AnsiString outsideLine;
    AnsiString longDistance = "1";
    AnsiString international = "011";
};

struct LocationField {
    const char* valueName;
    const char* label;
    AnsiString Location::*member;
    std::string_view alphabet;

    [[nodiscard]] bool Accepts(std::string_view value) const {
        if (member == &Location::country && !ParseInteger(value)) return false;
        return value.find_first_not_of(alphabet) == value.npos;
    }
};

constexpr LocationField Fields[] = {
    {"CountryCode", "Country code", &Location::country, Digits},
    {"AreaCode", "Area code", &Location::area, Digits},
    {"OutsideLinePrefix", "Prefix for an outside line", &Location::outsideLine, DialKeys},
    {"LongDistancePrefix", "Prefix for another area", &Location::longDistance, DialKeys},
    {"InternationalPrefix", "Prefix for another country", &Location::international, DialKeys},
};

Location LoadLocation() {
    Location location;
    for (const LocationField& field : Fields) {
        const auto stored = ReadSetting(LocationKey, field.valueName);
        if (!stored) continue;
        const AnsiString value = DecodeText(*stored, false).ToAnsi();
        if (field.Accepts(value)) location.*field.member = value;
    }
    return location;
}

/// "+country (area) subscriber", where the area may be missing.
struct Canonical {
    std::string_view country;
    std::string_view area;
    std::string_view subscriber;
};

std::optional<Canonical> ParseCanonical(std::string_view address) {
    const std::size_t countryEnd = address.find_first_not_of(Digits, 1);
    if (countryEnd == 1 || countryEnd == address.npos) return std::nullopt;
    Canonical parts{.country = address.substr(1, countryEnd - 1)};
    std::string_view rest = Trim(address.substr(countryEnd));
    if (rest.starts_with('(')) {
        const std::size_t close = rest.find(')');
        if (close != rest.npos) parts.area = Trim(rest.substr(1, close - 1));
        rest = Trim(rest.substr(close == rest.npos ? 1 : close + 1));
    }
    parts.subscriber = rest;
    return rest.empty() ? std::nullopt : std::optional(parts);
}

/// What to dial, in groups with blanks between them.
AnsiString DisplayableFrom(const Location& here, const Canonical& number) {
    AnsiString text;
    const auto add = [&](std::string_view group) {
        if (!group.empty()) text.append(text.empty() ? "" : " ").append(group);
    };
    add(here.outsideLine);
    if (number.country != here.country) {
        add(here.international);
        add(number.country);
        add(number.area);
    } else if (!number.area.empty() && number.area != here.area) {
        add(here.longDistance);
        add(number.area);
    }
    add(number.subscriber);
    return text;
}

AnsiString WithoutPunctuation(AnsiString text) {
    std::erase_if(text,
                  [](char c) { return std::string_view(" ()-./").find(c) != AnsiString::npos; });
    return text;
}

TapiResult CheckDevice(HLINEAPP app, int deviceID) {
    Telephony& telephony = Telephony::Instance();
    if (!telephony.IsApp(app)) return LINEERR_INVALAPPHANDLE;
    return telephony.Device(deviceID) ? 0 : LINEERR_BADDEVICEID;
}

}  // namespace

TapiResult lineTranslateAddress(HLINEAPP app, int deviceID, std::string_view address,
                                Record<LINETRANSLATEOUTPUT>& output) {
    if (const TapiResult refusal = CheckDevice(app, deviceID)) return refusal;
    const Location here = LoadLocation();
    AnsiString dialable(address);
    AnsiString displayable(address);
    if (address.starts_with('+')) {
        const auto number = ParseCanonical(address);
        if (!number) return LINEERR_INVALADDRESS;
        displayable = DisplayableFrom(here, *number);
        dialable = WithoutPunctuation(displayable);
    }
    return LinePacked(PackTranslation(dialable, displayable, *ParseInteger(here.country), output));
}

TapiResult lineTranslateDialog(HLINEAPP app, int deviceID, HWND parent, std::string_view address) {
    if (const TapiResult refusal = CheckDevice(app, deviceID)) return refusal;
    const Location old = LoadLocation();
    FieldDialog dialog{.parent = parent, .title = "Location"};
    if (!address.empty()) dialog.note = "Number to dial: " + AnsiString(address);
    for (const LocationField& field : Fields)
        dialog.fields.push_back({field.label, old.*field.member});
    if (!ShowFieldDialog(dialog)) return 0;

    std::vector<RegistryValue> changes;
    for (std::size_t index = 0; const LocationField& field : Fields) {
        const AnsiString value(Trim(dialog.fields.at(index++).value));
        if (!field.Accepts(value)) return LINEERR_INVALPARAM;
        if (value != old.*field.member) {
            changes.push_back({field.valueName, REG_SZ, EncodeText(value + '\0', false)});
        }
    }
    const auto write = [](const RegistryValue& value) { return WriteSetting(LocationKey, value); };
    return std::ranges::all_of(changes, write) ? 0 : LINEERR_OPERATIONFAILED;
}

}  // namespace marvix
