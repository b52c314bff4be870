#include <marvix/foundation/UnitQXReg.h>
#include <marvix/platform/base/Scope.h>

#include <charconv>

namespace marvix {
namespace {

// Hexadecimal spells the 32 bits themselves, so "0xFFFFFFFF" is -1.
std::optional<int> ParseNumber(std::string_view text) {
    text = Trim(text);
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    if (!hexadecimal) return ParseInteger(text.substr(text.starts_with('+') ? 1 : 0));

    std::uint32_t bits = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 2, end, bits, 16);
    if (error != std::errc() || stop != end) return std::nullopt;
    return static_cast<int>(bits);
}

}  // namespace

TRegIniFile::TRegIniFile(const AnsiString& fileName) : FileName(fileName) {
    // Settings that the user may only read must not be mistaken for those of the root key.
    if (!OpenKey(fileName, true)) OpenKey(fileName, false);
}

AnsiString TRegIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                   const AnsiString& defaultValue) {
    AnsiString value = defaultValue;
    InKey(section, [&] {
        if (ValueExists(ident)) value = TQXRegistry::ReadString(ident);
    });
    return value;
}

int TRegIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue) {
    return ParseNumber(ReadString(section, ident, "")).value_or(defaultValue);
}

bool TRegIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue) {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                              const AnsiString& value) {
    CreateKey(section);
    InKey(section, [&] { TQXRegistry::WriteString(ident, value); });
}

void TRegIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TRegIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    WriteInteger(section, ident, value ? 1 : 0);
}

void TRegIniFile::ReadSection(const AnsiString& section, TStrings& strings) {
    if (!InKey(section, [&] { GetValueNames(strings); })) strings.Clear();
}

void TRegIniFile::ReadSections(TStrings& strings) {
    GetKeyNames(strings);
}

void TRegIniFile::ReadSectionValues(const AnsiString& section, TStrings& strings) {
    TStringList names;
    ReadSection(section, names);
    strings.BeginUpdate();
    const Finally updated([&] { strings.EndUpdate(); });
    for (const AnsiString& name : names.Strings())
        strings.SetValue(name, ReadString(section, name, ""));
}

void TRegIniFile::EraseSection(const AnsiString& section) {
    TQXRegistry::DeleteKey(section);
}

void TRegIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    InKey(section, [&] { DeleteValue(ident); });
}

}  // namespace marvix
