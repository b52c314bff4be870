#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/Strings.h>

namespace marvix::serial {

inline Bytes Utf16LE(const WideString& text) {
    Bytes bytes;
    for (const char16_t unit : text) AppendLittleEndian<char16_t>(bytes, unit);
    return bytes;
}

}  // namespace marvix::serial
