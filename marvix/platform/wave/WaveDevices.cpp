/*
 * Keeps a source of devices for each kind and numbers what the sources list. The lookups go
 * through Devices, which asks a source on the first use of a direction, stores the answer and
 * joins the lists, sound cards first. Replacing a source drops its stored lists, so numbers can
 * change after SetWaveDevices.
 */
#include <marvix/platform/wave/WaveDevices.h>

#include <algorithm>

namespace marvix {
namespace {

struct Supplier {
    WaveDeviceSource source;
    // Indexed by direction. Without a value, the source has not been asked yet; an empty list is
    // an answer, and is kept.
    std::optional<WaveDeviceList> lists[2];
};

Supplier& SupplierOf(WaveDeviceKind kind) {
    static Supplier suppliers[2];
    return suppliers[static_cast<int>(kind)];
}

WaveDeviceList Devices(WaveDirection direction) {
    WaveDeviceList devices;
    for (const auto kind : {WaveDeviceKind::SoundCard, WaveDeviceKind::Line}) {
        Supplier& supplier = SupplierOf(kind);
        auto& list = supplier.lists[static_cast<int>(direction)];
        if (!list) {
            const WaveDeviceSource source = supplier.source;  // asking it may install it anew
            list = source ? source(direction) : WaveDeviceList();
        }
        devices.insert(devices.end(), list->begin(), list->end());
    }
    return devices;
}

}  // namespace

void SetWaveDevices(WaveDeviceKind kind, WaveDeviceSource source) {
    // The new value has no lists, so both directions are asked again when next needed.
    SupplierOf(kind) = {std::move(source)};
}

int waveGetNumDevs(WaveDirection direction) {
    return static_cast<int>(Devices(direction).size());
}

// The shared pointer keeps the device alive even after its source has been replaced.
std::shared_ptr<WaveDevice> waveGetDevice(WaveDirection direction, int deviceId) {
    const WaveDeviceList devices = Devices(direction);
    return deviceId >= 0 && deviceId < std::ssize(devices) ? devices[deviceId] : nullptr;
}

std::optional<int> waveGetDevId(WaveDirection direction, const WaveDevice* device) {
    const WaveDeviceList devices = Devices(direction);
    const auto found = std::ranges::find(devices, device, &std::shared_ptr<WaveDevice>::get);
    if (found == devices.end()) return std::nullopt;
    return static_cast<int>(found - devices.begin());
}

MMRESULT waveGetDevName(WaveDirection direction, int deviceId, WideString& name) {
    const auto device = waveGetDevice(direction, deviceId);
    if (!device) return MMSYSERR_BADDEVICEID;
    name = device->Name().substr(0, 32);
    return MMSYSERR_NOERROR;
}

}  // namespace marvix
