/*
 * Selects the provider of the machine's lines, modems or an embedded exchange, with a default
 * registered by a static object and two calls that install another.
 */
#include <marvix/drivers/modem/ModemLine.h>
#include <marvix/package/Devices.h>

namespace marvix {
namespace {

std::shared_ptr<LineProvider> MakeDefaultProvider() {
    const std::vector<std::string> ttys = DefaultModems();
    if (ttys.empty()) return std::make_shared<Exchange>();
    return modem::MakeProvider(ttys);
}

struct DefaultLines {
    // Registers the function and not its result, so MARVIX_MODEMS is read when the default
    // provider is made.
    DefaultLines() { SetDefaultLineProvider(MakeDefaultProvider); }
} const defaultLines;

}  // namespace

std::shared_ptr<Exchange> UseExchange(int lines) {
    auto exchange = std::make_shared<Exchange>(lines);
    SetLineProvider(exchange);
    return exchange;
}

std::vector<std::string> DefaultModems() {
    const AnsiString modems = GetEnvironmentVariable("MARVIX_MODEMS");
    const auto ttys = modem::Split(modems, ",");
    return {ttys.begin(), ttys.end()};
}

void UseModems(const std::vector<std::string>& ttys) {
    SetLineProvider(modem::MakeProvider(ttys));
}

}  // namespace marvix
