#pragma once

// Making sense of what a modem says in command state.

#include <marvix/platform/tapi/LineTypes.h>

#include <optional>
#include <string>

namespace marvix::modem {

/// Cuts bytes into lines of printable ASCII, without blanks at their ends.
class LineScanner {
public:
    /// The line that `byte` completes, unless it is empty. A line is complete only with its line
    /// feed, so what follows a CONNECT is data from its first byte.
    std::optional<std::string> Feed(Byte byte);

private:
    std::string FLine;
    bool FAfterReturn = false;
};

enum class Result { Ok, Error, Connect, NoCarrier, Busy, NoDialTone, NoAnswer, Timeout };

[[nodiscard]] std::optional<Result> ResultOf(std::string_view line);
[[nodiscard]] bool IsRing(std::string_view line);

/// Adds what a NMBR or NAME line tells. False for any other line.
bool ReadCallerID(std::string_view line, PartyID& caller);

/// The pieces of `text` between any of the separators, trimmed; empty ones are left out.
[[nodiscard]] std::vector<std::string_view> Split(std::string_view text,
                                                  std::string_view separators);

/// Whether a list of values and ranges, such as "(7200,8000-11025)", has `value`.
[[nodiscard]] bool Lists(std::string_view list, int value);

}  // namespace marvix::modem
