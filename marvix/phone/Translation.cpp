// Telephone numbers in canonical form.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {
namespace {

constexpr TRecordSizes TranslationSizes{80, 40};
constexpr std::string_view Separators = " ()-./\\";

constexpr TErrorMap DialogCodes{errors::LineSetup,
                                {{LINEERR_ALLOCATED, errors::LineAllocated},
                                 {LINEERR_INUSE, errors::LineAllocated},
                                 {LINEERR_RESOURCEUNAVAIL, errors::LineAllocated},
                                 {LINEERR_NOMEM, errors::OutOfMemory}}};

/// The first separator that follows a digit closes the area code.
AnsiString WithAreaInParentheses(std::string_view national) {
    AnsiString result = "(";
    bool closed = false;
    for (const char c : national) {
        if (Separators.find(c) == Separators.npos) {
            result += c;
        } else if (result.size() > 1 && !std::exchange(closed, true)) {
            result += ')';
        }
    }
    return result;
}

int ReadUnlessEmpty(const Record<LINETRANSLATEOUTPUT>& output, RecordField field,
                    AnsiString& text) {
    WideString value;
    const int error = gfReadText(output, field, false, value);
    if (!error && !field.IsEmpty()) text = value.ToAnsi();
    return error;
}

}  // namespace

int QXPhone::cfTranslateAddress(AnsiString& address, AnsiString& displayable, int& countryCode) {
    Record<LINETRANSLATEOUTPUT> output;
    const int error = gfReadRecord(
        output, TranslationSizes, TErrorMap(errors::Failed),
        [&](auto& record) { return lineTranslateAddress(FLineApp, FLineID, address, record); });
    if (error) return error;
    const LINETRANSLATEOUTPUT fixed = output.Get();
    if (const int unread = ReadUnlessEmpty(output, fixed.DialableString, address)) return unread;
    countryCode = static_cast<int>(fixed.dwCurrentCountry);
    return ReadUnlessEmpty(output, fixed.DisplayableString, displayable);
}

int QXPhone::TranslateDialNumber(AnsiString& number, AnsiString& displayable) {
    int countryCode = 0;
    return cfTranslateAddress(number, displayable, countryCode);
}

AnsiString QXPhone::TranslateConvertToIDF(const AnsiString& number) {
    std::string_view rest = Trim(number);
    AnsiString country;
    if (rest.starts_with('+')) {
        const std::size_t end = std::min(rest.find_first_of(Separators), rest.size());
        country = rest.substr(1, end - 1);
        rest.remove_prefix(end);
    }
    if (country.empty()) {
        AnsiString none;
        int here = 0;
        if (cfTranslateAddress(none, none, here) == 0) country = std::to_string(here);
    }
    return "+" + country + WithAreaInParentheses(rest);
}

int QXPhone::TranslateDialog(HWND parentWindow, const AnsiString& address) {
    return DialogCodes(lineTranslateDialog(FLineApp, FLineID, parentWindow, address));
}

}  // namespace marvix
