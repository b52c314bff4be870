#pragma once

// Reading what a modem says. Each function takes all that has arrived since the last command.

#include <marvix/fax/Terms.h>

#include <optional>
#include <string>

namespace marvix::UnitQXFax {

[[nodiscard]] inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != text.npos;
}

/// OK or ERROR, in words or as a number.
[[nodiscard]] bool HasResultCode(std::string_view reply);

/// Any whole line that is neither empty nor the echo of a command.
[[nodiscard]] bool HasAnswerLine(std::string_view reply);

/// The class to use, from the answer to AT+FCLASS=?.
[[nodiscard]] TFaxClass PreferredClass(std::string_view reply);

/// The fastest rate in the answer to AT+FRM=?.
[[nodiscard]] TBaudRate FastestRate(std::string_view reply);

// The reports of classes 2 and 2.0

/// The rest of the first or the last line that holds `tag`.
[[nodiscard]] std::optional<std::string> FirstReport(std::string_view reply, std::string_view tag);
[[nodiscard]] std::optional<std::string> LastReport(std::string_view reply, std::string_view tag);

/// The first digit of a report, which may follow a blank; anything else when it has none.
[[nodiscard]] char ReportValue(std::string_view report);

/// Takes over the terms of a +FDCS report. False when it is no list.
bool ReadTerms(std::string_view report, Terms& terms);

/// Whether the cause in a +FHNG report is a failure.
[[nodiscard]] bool IsFailureCause(std::string_view report);

/// Whether the answer to AT+FDIS=? offers a choice of codings.
[[nodiscard]] bool OffersTwoDimensional(std::string_view reply);

/// The identification in a +FTSI or +FCSI report, whichever `tag` names.
[[nodiscard]] std::optional<std::string> ReportedID(std::string_view reply, std::string_view tag);

/// The other station chooses its identification, which must not pass for a result or a report.
[[nodiscard]] std::string WithoutQuotedText(std::string_view reply);

/// `text` in quotes, with a blank for whatever would end the string or the command.
[[nodiscard]] std::string Quote(std::string_view text);

}  // namespace marvix::UnitQXFax
