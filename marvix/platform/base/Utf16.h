#pragma once

// Text as files, records and wires hold it: two bytes for each unit, the low one first.

#include <marvix/platform/base/Bytes.h>

namespace marvix {

/// Without a byte order mark or a terminator.
[[nodiscard]] inline Bytes ToUtf16LE(std::u16string_view text) {
    Bytes bytes;
    for (const char16_t unit : text) AppendLittleEndian<char16_t>(bytes, unit);
    return bytes;
}

}  // namespace marvix
