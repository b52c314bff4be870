#pragma once

// Flite reads printable ASCII, and prints complaints about some of the rest.

#include <marvix/platform/speech/Engines.h>

namespace marvix {

/// What ToAscii puts for a character that has no likeness in ASCII.
inline constexpr char Unreadable = '\x1A';

/// `text` with plain letters for accented ones, and plain quotation marks, dashes and blanks.
[[nodiscard]] AnsiString ToAscii(std::string_view text);

/// Printable ASCII that sounds as `diction` asks when it is read in the ordinary way.
[[nodiscard]] AnsiString ToPlainText(std::string_view text, const Diction& diction);

}  // namespace marvix
