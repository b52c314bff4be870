/*
 * Converts resolutions between dots per inch and pixels per metre with rounding, so 300 becomes
 * 11811 and comes back as 300.
 */
#pragma once

#include <marvix/foundation/Rounding.h>
#include <marvix/platform/base/System.h>

namespace marvix {

inline constexpr double InchesPerMeter = 39.370078740157480317;

inline LONG ToPelsPerMeter(WORD dotsPerInch) {
    return static_cast<LONG>(Round(dotsPerInch * InchesPerMeter));
}

inline int ToDotsPerInch(LONG pelsPerMeter) {
    return static_cast<int>(Round(pelsPerMeter / InchesPerMeter));
}

}  // namespace marvix
