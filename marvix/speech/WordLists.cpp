#include <marvix/speech/WordLists.h>

namespace marvix {

bool gfRemoveFirstStrToken(WideString& list, WideString& token) {
    token.clear();
    if (list.empty()) return false;
    const std::size_t end = std::min(list.find_first_of(u"|\r"), list.size());
    token = list.substr(0, end);
    list.erase(0, end + (list.compare(end, 2, u"\r\n") == 0 ? 2 : 1));
    return true;
}

std::vector<TRecoDigitsInfo> gfParseDigitsWords(WideString text) {
    if (!text.ends_with(u'|')) text += u'|';
    std::vector<TRecoDigitsInfo> digits;
    WideString digit;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find_first_of(u";|", start);
        const WideString field = text.substr(start, end - start);
        if (field.empty()) return {};
        if (digit.empty()) {
            digit = field;
        } else {
            digits.push_back({digit, field});
        }
        if (text[end] == u'|') digit.clear();
        start = end + 1;
    }
    return digits;
}

}  // namespace marvix
