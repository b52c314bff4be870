#include <marvix/platform/wave/WaveDevices.h>

namespace marvix {
namespace {

WaveDeviceList& Devices(WaveDirection direction) {
    static WaveDeviceList outputs, inputs;
    return direction == WaveDirection::Output ? outputs : inputs;
}

}  // namespace

void SetWaveDevices(WaveDirection direction, WaveDeviceList devices) {
    Devices(direction) = std::move(devices);
}

int waveGetNumDevs(WaveDirection direction) {
    return static_cast<int>(Devices(direction).size());
}

MMRESULT waveGetDevName(WaveDirection direction, int deviceId, WideString& name) {
    if (deviceId < 0 || deviceId >= waveGetNumDevs(direction)) return MMSYSERR_BADDEVICEID;
    name = Devices(direction)[deviceId]->Name().substr(0, 32);
    return MMSYSERR_NOERROR;
}

}  // namespace marvix
