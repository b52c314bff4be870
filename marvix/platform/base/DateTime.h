#pragma once

namespace marvix {

/// A local date and time: days since 1899-12-30, with the time of day as the fraction.
using TDateTime = double;

}  // namespace marvix
