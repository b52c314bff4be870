#include <marvix/package/Devices.h>

namespace marvix {
namespace {

std::shared_ptr<LineProvider> MakeDefaultProvider() {
    return std::make_shared<Exchange>();
}

struct DefaultLines {
    DefaultLines() {
        SetDefaultLineProvider(MakeDefaultProvider);
        SetWaveDevices(WaveDeviceKind::Line, LineWaveDevices);
    }
} const defaultLines;

}  // namespace

std::shared_ptr<Exchange> UseExchange(int lines) {
    auto exchange = std::make_shared<Exchange>(lines);
    SetLineProvider(exchange);
    SetWaveDevices(WaveDeviceKind::Line, LineWaveDevices);
    return exchange;
}

}  // namespace marvix
