#include <marvix/platform/base/DateTime.h>

#include <cmath>

namespace marvix {
namespace {

constexpr double SecondsPerDay = 86400;
constexpr TDateTime Year1970 = 25569;
constexpr int Year1980 = 80;  // as std::tm counts

std::tm Fields(TDateTime dateTime) {
    const std::time_t seconds = SecondsFromDateTime(dateTime);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

}  // namespace

TDateTime Now() {
    return LocalDateTime(std::time(nullptr));
}

TDateTime DateTimeFromSeconds(std::int64_t seconds) {
    return Year1970 + static_cast<double>(seconds) / SecondsPerDay;
}

std::int64_t SecondsFromDateTime(TDateTime dateTime) {
    return std::llround((dateTime - Year1970) * SecondsPerDay);
}

TDateTime LocalDateTime(std::time_t hostTime) {
    tzset();
    std::tm fields{};
    localtime_r(&hostTime, &fields);
    return DateTimeFromSeconds(timegm(&fields));
}

std::time_t HostTime(TDateTime dateTime) {
    std::tm fields = Fields(dateTime);
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

int DateTimeToFileDate(TDateTime dateTime) {
    const std::tm t = Fields(dateTime);
    if (t.tm_year < Year1980 || t.tm_year > Year1980 + 127) return 0;
    const unsigned date = (t.tm_year - Year1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday;
    const unsigned time = t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2;
    return static_cast<int>(date << 16 | time);
}

TDateTime FileDateToDateTime(int fileDate) {
    const auto bits = [&](int from, int count) { return fileDate >> from & ((1 << count) - 1); };
    std::tm fields{.tm_sec = bits(0, 5) * 2,
                   .tm_min = bits(5, 6),
                   .tm_hour = bits(11, 5),
                   .tm_mday = bits(16, 5),
                   .tm_mon = bits(21, 4) - 1,
                   .tm_year = bits(25, 7) + Year1980};
    const TDateTime dateTime = DateTimeFromSeconds(timegm(&fields));
    return fileDate != 0 && DateTimeToFileDate(dateTime) == fileDate ? dateTime : 0;
}

}  // namespace marvix
