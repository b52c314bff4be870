/*
 * Opens a device in either direction, queues the program's headers and hands them back by posting
 * messages. Open settles the format and the converter before it asks the driver for a stream.
 * Borrow adds at the back and ReturnFirst takes from the front, which keeps the headers in order.
 * The first failure is remembered, returns them all and refuses later ones.
 */
#include <marvix/platform/wave/OpenDevice.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr int MostChannels = 32;
constexpr int HighestRate = 768'000;

// A declared rate too large for an int turns negative, so the lower bound refuses it too.
bool MakesSense(const WAVEFORMATEX& record) {
    const SampleFormat format = SampleFormatOf(record);
    return record.wFormatTag == WAVE_FORMAT_PCM && format.rate > 0 && format.rate <= HighestRate &&
           format.channels > 0 && format.channels <= MostChannels && format.bits > 0 &&
           format.bits <= 32 && format.bits % 8 == 0 && record.nBlockAlign == format.FrameSize();
}

// Each opening gets its own number, so Sent can tell a late message of a closed device from those
// of its successor.
WPARAM NextId() {
    static WPARAM last = 0;
    return ++last;
}

}  // namespace

OpenDevice::OpenDevice(WaveDirection direction, HWND window)
    : FDirection(direction), FWindow(window), FId(NextId()) {}

MMRESULT OpenDevice::Open(int deviceId, const WAVEFORMATEX& format, DWORD flags) {
    FDevice = waveGetDevice(FDirection, deviceId);
    if (!FDevice) return MMSYSERR_BADDEVICEID;
    if (!MakesSense(format)) return WAVERR_BADFORMAT;

    FDeviceFormat = FFormat = SampleFormatOf(format);
    if (const MMRESULT result = FDevice->Nearest(FDeviceFormat)) return result;
    const bool mapped = (flags & WAVE_MAPPED) && Converter::IsPossible(FFormat, FDeviceFormat);
    if (FFormat != FDeviceFormat && !mapped) return WAVERR_BADFORMAT;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;

    // Input flows from the device to the program, so the formats change places.
    const bool converts = IsOutput() ? FConverter.Open(FFormat, FDeviceFormat)
                                     : FConverter.Open(FDeviceFormat, FFormat);
    return converts ? FDevice->Open(FDeviceFormat, *this, FStream) : MMSYSERR_NOMEM;
}

void OpenDevice::Fail(MMRESULT error) {
    if (FError) return;
    // This comes before ReturnAll because ReturnFirst copies it into each header.
    FError = error;
    ReturnAll();
    PostMessage(FWindow, IsOutput() ? MM_WOM_CLOSE : MM_WIM_CLOSE, FId, 0);
}

MMRESULT OpenDevice::Borrow(WAVEHDR& header) {
    if (FError) return FError;
    header.bytesRecorded = 0;
    FHeaders.push_back(&header);
    return MMSYSERR_NOERROR;
}

void OpenDevice::ReturnFirst() {
    WAVEHDR* const header = FHeaders.front();
    FHeaders.pop_front();
    header->error = FError;
    PostMessage(FWindow, IsOutput() ? MM_WOM_DONE : MM_WIM_DATA, FId,
                reinterpret_cast<LPARAM>(header));
}

void OpenDevice::ReturnAll() {
    // Only the reset of the converter matters here: the tail that Flush appends is thrown away
    // with the other samples.
    FConverter.Flush(FSamples);
    FSamples.clear();
    while (!FHeaders.empty()) ReturnFirst();
}

// With 100 bytes waiting and room for 60, it returns 60 and leaves 40 at the front.
std::size_t OpenDevice::MoveSamples(std::span<Byte> to) {
    const auto end = FSamples.begin() + std::min(std::ssize(to), std::ssize(FSamples));
    const auto count = static_cast<std::size_t>(end - FSamples.begin());
    std::copy(FSamples.begin(), end, to.begin());
    FSamples.erase(FSamples.begin(), end);
    return count;
}

}  // namespace marvix
