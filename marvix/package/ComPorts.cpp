/*
 * Finds the tty behind a COM number and, from a static object, installs the driver that looks it
 * up again at each opening, so UseComPort acts from the next one.
 */
#include <marvix/drivers/tty/Tty.h>
#include <marvix/package/Devices.h>

#include <map>

namespace marvix {
namespace {

class ComPorts {
public:
    ComPorts() {
        SetComPortDriver([this](int number) { return tty::Tty::Open(DeviceOf(number)); });
    }

    std::map<int, std::string> chosen;

    std::string DeviceOf(int number) const {
        const auto choice = chosen.find(number);
        std::string device = choice == chosen.end() ? "" : choice->second;
        // An empty choice counts as none. COM 3 then takes MARVIX_COM3, or else /dev/ttyS2.
        if (device.empty()) device = GetEnvironmentVariable("MARVIX_COM" + std::to_string(number));
        return device.empty() ? "/dev/ttyS" + std::to_string(number - 1) : device;
    }
};

ComPorts comPorts;

}  // namespace

void UseComPort(int number, const std::string& tty) {
    comPorts.chosen[number] = tty;
}

std::string ComPortDevice(int number) {
    return comPorts.DeviceOf(number);
}

}  // namespace marvix
