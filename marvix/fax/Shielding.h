#pragma once

// Binary data on a modem's command channel: DLE is doubled, and DLE ETX marks the end.

#include <marvix/platform/base/Bytes.h>

#include <utility>

namespace marvix::UnitQXFax {

inline constexpr Byte DLE = 0x10;
inline constexpr Byte ETX = 0x03;
inline constexpr std::string_view EndOfData = "\x10\x03";

inline void AppendShielded(Bytes& to, Byte value) {
    to.push_back(value);
    if (value == DLE) to.push_back(DLE);
}

/// Collects data that may be split at any byte.
class Unshielder {
public:
    /// False for the byte that ends the data. Escapes that mean nothing are dropped.
    bool Take(Byte value) {
        const bool escaped = std::exchange(FDleState, value == DLE && !FDleState);
        if (escaped == (value == DLE)) data.push_back(value);
        return !(escaped && value == ETX);
    }

    Bytes data;

private:
    bool FDleState = false;
};

}  // namespace marvix::UnitQXFax
