#pragma once

// Classes 2 and 2.0 say the same things in different words.

#include <marvix/fax/Terms.h>

#include <string>

namespace marvix::UnitQXFax {

struct Class2Words {
    std::string_view bitOrder;
    std::string_view localID;
    std::string_view sendingParameters;
    std::string_view receivingParameters;
    std::string_view askForRanges;
    /// What the modem is to answer the post-page message with: MCF unless told otherwise.
    std::string_view pageQuality;
    std::string_view senderReport;
    std::string_view receiverReport;
    std::string_view termsReport;
    std::string_view hangUpReport;

    [[nodiscard]] std::string BitOrderCommand(int order) const;
    [[nodiscard]] std::string LocalIDCommand(std::string_view faxID) const;
};

[[nodiscard]] const Class2Words& WordsOf(TFaxClass faxClass);

/// A class 2.0 modem reports the negotiation only when it is asked to.
inline constexpr std::string_view EnableReports = "AT+FNR=1,1,1,1\r";

/// The command that asks for the rate, the resolution and the coding of `terms`.
[[nodiscard]] std::string ParameterCommand(std::string_view command, const Terms& terms);

}  // namespace marvix::UnitQXFax
