#pragma once

#include <cstdint>
#include <ctime>

namespace marvix {

/// A local date and time: days since 1899-12-30, with the time of day as the fraction.
using TDateTime = double;

[[nodiscard]] TDateTime Now();

/// Between a date and the seconds that the calendar counts from 1970-01-01 00:00:00 to it. No time
/// zone is involved.
[[nodiscard]] TDateTime DateTimeFromSeconds(std::int64_t seconds);
[[nodiscard]] std::int64_t SecondsFromDateTime(TDateTime dateTime);

/// Between the host's time, which is UTC, and the local date.
[[nodiscard]] TDateTime LocalDateTime(std::time_t hostTime);
[[nodiscard]] std::time_t HostTime(TDateTime dateTime);

/// A DOS date and time: the date in the high 16 bits, the time in steps of 2 s in the low ones.
/// It holds the years 1980 to 2107; 0 stands for any other date.
[[nodiscard]] int DateTimeToFileDate(TDateTime dateTime);

/// 0 for a value that is no date.
[[nodiscard]] TDateTime FileDateToDateTime(int fileDate);

}  // namespace marvix
