#pragma once

// The machine's wave devices, and what a driver implements to offer one. Outputs and inputs are
// numbered separately, each from 0: first the sound cards, then the devices of the lines.

#include <marvix/platform/base/System.h>
#include <marvix/platform/wave/Samples.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace marvix {

using MMRESULT = UINT;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;  ///< also a device that has gone
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_SYNC = 35;

enum class WaveDirection { Output, Input };

/// The layer's end of an open device. The driver sets the pace: it calls these whenever it wants
/// or has sound, in whole frames of the format that it was opened with. Blocks, pauses, volume and
/// conversion are the layer's business. None of the calls waits or reaches a component.
class WavePort {
public:
    /// Output: fills the front of `samples` and returns the number of bytes. It comes short only
    /// when the program has paused or has no more; WaveStream::Start says when to ask again.
    virtual std::size_t Take(std::span<Byte> samples) = 0;

    /// Input: the next samples.
    virtual void Give(ByteView samples) = 0;

    /// The device has broken down, and is of no use until it is opened again.
    virtual void Fail(MMRESULT error) = 0;

protected:
    ~WavePort() = default;
};

/// The driver's end of an open device; destroying it closes the device. A driver that asks at a
/// steady pace and plays at once what it takes overrides nothing.
class WaveStream {
public:
    virtual ~WaveStream() = default;

    /// Output: there is something to take; said again with every block. Input: begin to give.
    virtual void Start() {}

    /// Output: the bytes that were taken and have not sounded yet. It falls to 0 by itself.
    [[nodiscard]] virtual std::size_t Unheard() { return 0; }

    /// Output: holds the unheard bytes back, or lets them go on. A device that cannot do so plays
    /// them out.
    virtual void SetPaused(bool /*paused*/) {}

    /// Output: drops the unheard bytes as far as it can. False when the device does not respond.
    [[nodiscard]] virtual bool Discard() { return true; }
};

/// One output or one input. It is kept alive for as long as a stream of it is open.
class WaveDevice {
public:
    virtual ~WaveDevice() = default;

    [[nodiscard]] virtual WideString Name() const = 0;

    /// Replaces `format` by the nearest that the device has, which may be the same.
    [[nodiscard]] virtual MMRESULT Nearest(SampleFormat& format) = 0;

    /// `format` is a result of Nearest. `port` outlives the stream, and is not called before this
    /// returns. MMSYSERR_ALLOCATED when the device is busy.
    [[nodiscard]] virtual MMRESULT Open(const SampleFormat& format, WavePort& port,
                                        std::unique_ptr<WaveStream>& stream) = 0;

    /// Kept and applied by the layer: the left channel in the low word, the right in the high.
    DWORD Volume = FullVolume;
};

using WaveDeviceList = std::vector<std::shared_ptr<WaveDevice>>;
using WaveDeviceSource = std::function<WaveDeviceList(WaveDirection)>;

enum class WaveDeviceKind { SoundCard, Line };

/// Replaces the devices of one kind. `source` is asked once for each direction, and not before a
/// device is needed; an empty one stands for no devices. Streams that are open stay so.
void SetWaveDevices(WaveDeviceKind kind, WaveDeviceSource source);

[[nodiscard]] int waveGetNumDevs(WaveDirection direction);

/// The device with this number; null when there is none.
[[nodiscard]] std::shared_ptr<WaveDevice> waveGetDevice(WaveDirection direction, int deviceId);

/// The number of a device that one of the sources has listed.
[[nodiscard]] std::optional<int> waveGetDevId(WaveDirection direction, const WaveDevice* device);

/// The device's product name: 32 characters at most.
[[nodiscard]] MMRESULT waveGetDevName(WaveDirection direction, int deviceId, WideString& name);

}  // namespace marvix
