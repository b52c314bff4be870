#include <marvix/platform/base/Strings.h>

#include <charconv>
#include <clocale>
#include <cwctype>
#include <ostream>

namespace marvix {
namespace {

constexpr char32_t EscapedByte = 0xDC00;
constexpr char32_t Replacement = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t c) {
    return IsHighSurrogate(c) || IsLowSurrogate(c);
}

struct Decoded {
    char32_t code;
    std::size_t length;
};

Decoded DecodeUtf8(std::string_view text) {
    const char32_t lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};

    const Decoded invalid{EscapedByte + lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC0 || lead > 0xF4 || text.size() < length) return invalid;

    char32_t code = lead & (0x7FU >> length);
    for (const char next : text.substr(1, length - 1)) {
        if ((next & 0xC0) != 0x80) return invalid;
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t SmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SmallestOfLength[length] || code > 0x10FFFF || IsSurrogate(code)) return invalid;
    return {code, length};
}

void AppendUtf8(AnsiString& text, char32_t code) {
    const int trailing = code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    constexpr char32_t Lead[] = {0x00, 0xC0, 0xE0, 0xF0};
    text += static_cast<char>(Lead[trailing] | code >> 6 * trailing);
    for (int i = trailing - 1; i >= 0; --i)
        text += static_cast<char>(0x80 | (code >> 6 * i & 0x3F));
}

// The program's own locale must not decide which names are equal.
struct UnicodeLocale {
    ~UnicodeLocale() {
        if (handle) freelocale(handle);
    }
    locale_t handle = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
};

// Gone only after a program's globals, which may save their settings as they go.
[[gnu::init_priority(101)]] const UnicodeLocale locale;

}  // namespace

WideString::WideString(std::string_view utf8) {
    reserve(utf8.size());
    while (!utf8.empty()) {
        const auto [code, used] = DecodeUtf8(utf8);
        utf8.remove_prefix(used);
        if (code < 0x10000) {
            push_back(static_cast<char16_t>(code));
        } else {
            push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
    }
}

AnsiString WideString::ToAnsi() const {
    AnsiString utf8;
    utf8.reserve(size());
    for (auto unit = begin(); unit != end(); ++unit) {
        const char32_t code = *unit;
        if (IsHighSurrogate(code) && unit + 1 != end() && IsLowSurrogate(unit[1])) {
            AppendUtf8(utf8, 0x10000 + ((code & 0x3FF) << 10 | (*++unit & 0x3FF)));
        } else if (code >= EscapedByte + 0x80 && code <= EscapedByte + 0xFF) {
            utf8 += static_cast<char>(code - EscapedByte);
        } else {
            AppendUtf8(utf8, IsSurrogate(code) ? Replacement : code);
        }
    }
    return utf8;
}

std::ostream& operator<<(std::ostream& stream, const WideString& text) {
    return stream << text.ToAnsi();
}

AnsiString UpperCase(AnsiString text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

WideString WideUpperCase(WideString text) {
    for (char16_t& c : text) {
        c = static_cast<char16_t>(locale.handle ? towupper_l(c, locale.handle) : towupper(c));
    }
    return text;
}

std::optional<int> ParseInteger(std::string_view text, int base) {
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace marvix
