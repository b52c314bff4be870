#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace marvix {

/// Text in the system code page, which is UTF-8, or plain bytes.
using AnsiString = std::string;

/// UTF-16 text that converts implicitly from UTF-8.
///
/// A byte that is not valid UTF-8 becomes the lone surrogate 0xDC00 + byte and is restored by
/// ToAnsi, so that any file name of the host survives the round trip.
class WideString : public std::u16string {
public:
    using std::u16string::basic_string;

    WideString(std::u16string text) : std::u16string(std::move(text)) {}
    WideString(std::string_view utf8);
    WideString(const std::string& utf8) : WideString(std::string_view(utf8)) {}
    WideString(const char* utf8) : WideString(std::string_view(utf8)) {}

    [[nodiscard]] AnsiString ToAnsi() const;

    bool operator==(const char* utf8) const { return compare(WideString(utf8)) == 0; }
    bool operator==(const std::string& utf8) const { return compare(WideString(utf8)) == 0; }
};

inline WideString operator+(WideString left, const WideString& right) {
    left.append(right);
    return left;
}

std::ostream& operator<<(std::ostream& stream, const WideString& text);

/// Upper case for the letters a to z only.
[[nodiscard]] AnsiString UpperCase(AnsiString text);

/// Upper case for the letters of every script.
[[nodiscard]] WideString WideUpperCase(WideString text);

/// The number that the whole of `text` spells, if it does and an int can hold it.
[[nodiscard]] std::optional<int> ParseInteger(std::string_view text, int base = 10);

/// `text` without the blanks and control characters at its ends.
[[nodiscard]] std::string_view Trim(std::string_view text);

}  // namespace marvix
