#pragma once

#include <cmath>
#include <cstdint>

namespace marvix {

/// To the nearest integer; a half goes to the even neighbour.
[[nodiscard]] inline std::int64_t Round(double value) {
    return std::llrint(value);
}

/// Toward zero.
[[nodiscard]] constexpr std::int64_t Trunc(double value) {
    return static_cast<std::int64_t>(value);
}

}  // namespace marvix
