#include <marvix/package/Devices.h>

namespace marvix {
namespace {

std::shared_ptr<LineProvider> MakeDefaultProvider() {
    return std::make_shared<Exchange>();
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

}  // namespace marvix
