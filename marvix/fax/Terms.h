#pragma once

// What two fax stations agree on before a page.

#include <marvix/fax/FaxTypes.h>

#include <chrono>
#include <string_view>

namespace marvix::UnitQXFax {

inline constexpr int PageWidth = 1728;

constexpr bool IsClass2(TFaxClass faxClass) {
    return faxClass == TFaxClass::fcClass2 || faxClass == TFaxClass::fcClass20;
}

struct Modulation {
    int bitsPerSecond;
    std::string_view longTraining;   ///< the argument of AT+FTM and AT+FRM for the training check
    std::string_view shortTraining;  ///< and for a page
};

inline constexpr Modulation Modulations[] = {
    {14400, "145", "146"}, {12000, "121", "122"}, {9600, "97", "98"}, {7200, "73", "74"},
    {9600, "96", "96"},    {7200, "72", "72"},    {4800, "48", "48"}, {2400, "24", "24"},
};

constexpr const Modulation& ModulationOf(TBaudRate rate) {
    return Modulations[static_cast<int>(rate)];
}

/// The fastest rate that a limit allows, without V.17 for a limit of 9600 bits per second.
constexpr TBaudRate RateFloorOf(TMaxSpeedLimit limit) {
    if (limit == TMaxSpeedLimit::lmtUnlimited) return TBaudRate::brV17_14400;
    return limit == TMaxSpeedLimit::lmt9600 ? TBaudRate::br9600 : TBaudRate::br4800;
}

/// The least time that the receiver needs to print a line, in milliseconds.
struct ScanTime {
    int FScanTimeNormal = 0;
    int FScanTimeFine = 0;
};

struct Terms {
    TBaudRate FFaxRate = TBaudRate::brV17_14400;
    bool FFine = false;
    bool FTwoDimensional = false;
    bool FLengthLimited = false;  ///< the receiver takes no page longer than A4
    ScanTime FScanTime = {};

    [[nodiscard]] int BitsPerSecond() const { return ModulationOf(FFaxRate).bitsPerSecond; }
    [[nodiscard]] int BytesIn(std::chrono::milliseconds time) const {
        return static_cast<int>(BitsPerSecond() * time.count() / 8000);
    }
    [[nodiscard]] int LineMilliseconds() const {
        return FFine ? FScanTime.FScanTimeFine : FScanTime.FScanTimeNormal;
    }
};

/// What the sender says after a page.
enum class PostPage {
    EOM = 1,  ///< another page follows, on new terms
    MPS,      ///< another page follows
    EOP,      ///< that was the last
};

}  // namespace marvix::UnitQXFax
