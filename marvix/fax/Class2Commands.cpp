#include <marvix/fax/Class2Commands.h>
#include <marvix/fax/Replies.h>

namespace marvix::UnitQXFax {

const Class2Words& WordsOf(TFaxClass faxClass) {
    static constexpr Class2Words Class2 = {
        .bitOrder = "AT+FBOR=",
        .localID = "AT+FLID=",
        .sendingParameters = "AT+FDCC=",
        .receivingParameters = "AT+FDIS=",
        .askForRanges = "AT+FDIS=?\r",
        .pageQuality = "AT+FPTS=",
        .senderReport = "+FTSI:",
        .receiverReport = "+FCSI:",
        .termsReport = "+FDCS:",
        .hangUpReport = "+FHNG:",
    };
    static constexpr Class2Words Class20 = {
        .bitOrder = "AT+FBO=",
        .localID = "AT+FLI=",
        .sendingParameters = "AT+FCC=",
        .receivingParameters = "AT+FIS=",
        .askForRanges = "AT+FIS=?\r",
        .pageQuality = "AT+FPS=",
        .senderReport = "+FTI:",
        .receiverReport = "+FCI:",
        .termsReport = "+FCS:",
        .hangUpReport = "+FHS:",
    };
    return faxClass == TFaxClass::fcClass20 ? Class20 : Class2;
}

std::string Class2Words::BitOrderCommand(int order) const {
    return std::string(bitOrder) + std::to_string(order) + '\r';
}

std::string Class2Words::LocalIDCommand(std::string_view faxID) const {
    return std::string(localID) + Quote(faxID) + '\r';
}

std::string ParameterCommand(std::string_view command, const Terms& terms) {
    // The others: 215 mm wide, of any length, no error correction, no files, no scan time.
    std::string values = "r,b,0,2,c,0,0,0\r";
    values[0] = terms.FFine ? '1' : '0';
    values[2] = static_cast<char>('0' + terms.BitsPerSecond() / 2400 - 1);
    values[8] = terms.FTwoDimensional ? '1' : '0';
    return std::string(command) + values;
}

}  // namespace marvix::UnitQXFax
