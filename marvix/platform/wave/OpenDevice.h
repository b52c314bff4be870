#pragma once

#include <marvix/platform/wave/Converter.h>
#include <marvix/platform/wave/Wave.h>

#include <deque>

namespace marvix {

/// What an open output and an open input share: the driver's stream, the conversion, and the
/// headers on loan from the program.
class OpenDevice : public WavePort {
public:
    OpenDevice(WaveDirection direction, HWND window);
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    virtual ~OpenDevice() = default;

    [[nodiscard]] MMRESULT Open(int deviceId, const WAVEFORMATEX& format, DWORD flags);

    /// Comes before destruction, since a driver may use its port for as long as it has a stream.
    void Close() { FStream.reset(); }

    [[nodiscard]] bool Sent(const TMessage& message) const { return message.WParam == FId; }

    std::size_t Take(std::span<Byte>) override { return 0; }
    void Give(ByteView) override {}
    void Fail(MMRESULT error) override;

protected:
    [[nodiscard]] MMRESULT Borrow(WAVEHDR& header);
    void ReturnFirst();
    void ReturnAll();

    /// Moves as much as fits from the front of FSamples to the front of `to`.
    std::size_t MoveSamples(std::span<Byte> to);

    SampleFormat FFormat;  ///< the program's
    SampleFormat FDeviceFormat;
    std::shared_ptr<WaveDevice> FDevice;
    std::unique_ptr<WaveStream> FStream;
    MMRESULT FError = MMSYSERR_NOERROR;
    std::deque<WAVEHDR*> FHeaders;
    Converter FConverter;
    Bytes FSamples;  ///< converted, and on their way to the device or into a buffer

private:
    [[nodiscard]] bool IsOutput() const { return FDirection == WaveDirection::Output; }

    WaveDirection FDirection;
    HWND FWindow;
    WPARAM FId;
};

template <class Handle>
MMRESULT OpenHandle(Handle* handle, int deviceId, const WAVEFORMATEX& format, HWND window,
                    DWORD flags) {
    Handle opened(new typename Handle::element_type(window));
    const MMRESULT result = opened->Open(deviceId, format, flags);
    if (result == MMSYSERR_NOERROR && !(flags & WAVE_FORMAT_QUERY)) *handle = std::move(opened);
    return result;
}

}  // namespace marvix
