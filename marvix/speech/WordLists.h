#pragma once

// The two lists of words that QXListen takes.

#include <marvix/platform/base/Strings.h>

#include <vector>

namespace marvix {

/// Moves the first command of `list` to `token`. Commands end at "|", CR or CR LF, and may be
/// empty. False when the list is used up.
bool gfRemoveFirstStrToken(WideString& list, WideString& token);

struct TRecoDigitsInfo {
    WideString Digit;  ///< what goes into the result
    WideString Word;   ///< what is said for it

    bool operator==(const TRecoDigitsInfo&) const = default;
};

/// Reads a table such as "0;zero;oh|1;one": entries between "|", each a digit with its words after
/// ";". Empty when a digit or a word is empty.
[[nodiscard]] std::vector<TRecoDigitsInfo> gfParseDigitsWords(WideString text);

}  // namespace marvix
