#pragma once

// The machine's wave devices. Outputs and inputs are numbered separately, each from 0.

#include <marvix/platform/base/System.h>

#include <memory>
#include <vector>

namespace marvix {

using MMRESULT = UINT;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_SYNC = 35;

enum class WaveDirection { Output, Input };

/// What a driver implements for each of its devices.
class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    [[nodiscard]] virtual WideString Name() const = 0;
};

using WaveDeviceList = std::vector<std::shared_ptr<WaveDevice>>;

void SetWaveDevices(WaveDirection direction, WaveDeviceList devices);

[[nodiscard]] int waveGetNumDevs(WaveDirection direction);

/// The device's product name: 32 characters at most.
[[nodiscard]] MMRESULT waveGetDevName(WaveDirection direction, int deviceId, WideString& name);

}  // namespace marvix
