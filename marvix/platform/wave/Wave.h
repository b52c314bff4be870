#pragma once

// Playing and recording. A program lends blocks of sound, or empty buffers, to an open device, and
// gets each one back, in the same order, with a message to its window. Devices work in every wait.
//
// Every call answers MMSYSERR_INVALHANDLE for a handle that is not open. A device that breaks down
// returns all that it holds with the reason in WAVEHDR::error, sends MM_WOM_CLOSE or MM_WIM_CLOSE,
// and gives the same reason to whoever wants more of it.

#include <marvix/platform/loop/Windows.h>
#include <marvix/platform/wave/WaveDevices.h>

namespace marvix {

inline constexpr UINT MM_WOM_CLOSE = 0x3BC;
inline constexpr UINT MM_WOM_DONE = 0x3BD;  ///< a block is back: see waveReturnedHeader
inline constexpr UINT MM_WIM_CLOSE = 0x3BF;
inline constexpr UINT MM_WIM_DATA = 0x3C0;  ///< a buffer is back: see waveReturnedHeader

/// Only asks whether the device has the format. Nothing is opened, and the handle may be null.
inline constexpr DWORD WAVE_FORMAT_QUERY = 0x1;
/// Converts rate, width and channels. Without it, a format that the device lacks is refused.
inline constexpr DWORD WAVE_MAPPED = 0x4;

/// A block or buffer. It and its memory stay in place until it is back or the device is closed.
struct WAVEHDR {
    std::span<Byte> data;
    std::size_t bytesRecorded = 0;
    MMRESULT error = MMSYSERR_NOERROR;
};

class WaveOutput;
class WaveInput;

struct CloseWaveDevice {
    void operator()(WaveOutput* output) const;
    void operator()(WaveInput* input) const;
};

/// An open device. Resetting the handle closes it at once, and it lets go of all that it holds.
using HWAVEOUT = std::unique_ptr<WaveOutput, CloseWaveDevice>;
using HWAVEIN = std::unique_ptr<WaveInput, CloseWaveDevice>;

/// Whether the message comes from this opening of a device, and not from one that has been closed.
[[nodiscard]] bool waveIsSender(const HWAVEOUT& handle, const TMessage& message);
[[nodiscard]] bool waveIsSender(const HWAVEIN& handle, const TMessage& message);

/// The header that MM_WOM_DONE or MM_WIM_DATA brings back. Ask waveIsSender first.
[[nodiscard]] inline WAVEHDR& waveReturnedHeader(const TMessage& message) {
    return *reinterpret_cast<WAVEHDR*>(message.LParam);
}

[[nodiscard]] MMRESULT waveOutOpen(HWAVEOUT* handle, int deviceId, const WAVEFORMATEX& format,
                                   HWND window, DWORD flags);

/// Queues a block. The last block in the queue comes back when it has been heard to its end. One
/// that has a successor comes back a few tenths of a second early, so that even the shortest
/// blocks follow each other without a gap.
[[nodiscard]] MMRESULT waveOutWrite(const HWAVEOUT& handle, WAVEHDR& header);

[[nodiscard]] MMRESULT waveOutPause(const HWAVEOUT& handle);
[[nodiscard]] MMRESULT waveOutRestart(const HWAVEOUT& handle);

/// Stops the sound, ends a pause, returns every block and sets the position to 0.
MMRESULT waveOutReset(const HWAVEOUT& handle);

/// How many of the bytes that were written have been heard.
[[nodiscard]] MMRESULT waveOutGetPosition(const HWAVEOUT& handle, std::int64_t& bytes);

/// For all that this process plays on the device, now and later: the left channel in the low
/// word, the right in the high, and 0xFFFF for the sound as it is.
[[nodiscard]] MMRESULT waveOutSetVolume(int deviceId, DWORD volume);

[[nodiscard]] MMRESULT waveInOpen(HWAVEIN* handle, int deviceId, const WAVEFORMATEX& format,
                                  HWND window, DWORD flags);

/// Queues a buffer, which comes back when it is full. While there is none, the latest two seconds
/// of sound are kept for the next.
[[nodiscard]] MMRESULT waveInAddBuffer(const HWAVEIN& handle, WAVEHDR& header);

/// Does nothing to an input that runs.
[[nodiscard]] MMRESULT waveInStart(const HWAVEIN& handle);

/// Stops recording, returns every buffer with what it holds and sets the position to 0.
MMRESULT waveInReset(const HWAVEIN& handle);

/// How many bytes have been recorded into buffers.
[[nodiscard]] MMRESULT waveInGetPosition(const HWAVEIN& handle, std::int64_t& bytes);

}  // namespace marvix
