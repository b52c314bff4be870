#include <marvix/drivers/modem/ModemLine.h>
#include <marvix/package/Devices.h>

namespace marvix {
namespace {

std::shared_ptr<LineProvider> MakeDefaultProvider() {
    const AnsiString modems = GetEnvironmentVariable("MARVIX_MODEMS");
    const auto ttys = modem::Split(modems, ",");
    if (ttys.empty()) return std::make_shared<Exchange>();
    return modem::MakeProvider({ttys.begin(), ttys.end()});
}

struct DefaultLines {
    DefaultLines() { SetDefaultLineProvider(MakeDefaultProvider); }
} const defaultLines;

}  // namespace

std::shared_ptr<Exchange> UseExchange(int lines) {
    auto exchange = std::make_shared<Exchange>(lines);
    SetLineProvider(exchange);
    return exchange;
}

void UseModems(const std::vector<std::string>& ttys) {
    SetLineProvider(modem::MakeProvider(ttys));
}

}  // namespace marvix
