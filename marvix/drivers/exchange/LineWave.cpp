/*
 * Gives a program wave sound at the pace of the exchange's frames. Open ties the device to one
 * port, Start sets it running and wakes the exchange, and each Play or Record then moves one frame
 * through that port. Destroying the stream stops the device and frees it for another Open.
 */
#include "LineWave.h"

namespace marvix::exchange {

class LineWave::Stream final : public WaveStream {
public:
    explicit Stream(LineWave& device) : FDevice(device) {}

    ~Stream() override {
        FDevice.FPort = nullptr;
        FDevice.FRunning = false;
    }

    void Start() override {
        FDevice.FRunning = true;
        if (FDevice.FWake) FDevice.FWake();
    }

private:
    LineWave& FDevice;
};

LineWave::LineWave(WideString name, std::function<void()> wake)
    : FName(std::move(name)), FWake(std::move(wake)) {}

MMRESULT LineWave::Nearest(SampleFormat& format) {
    format = TelephoneFormat;
    return MMSYSERR_NOERROR;
}

MMRESULT LineWave::Open(const SampleFormat&, WavePort& port, std::unique_ptr<WaveStream>& stream) {
    if (!FWake) return MMSYSERR_NODRIVER;
    if (FPort) return MMSYSERR_ALLOCATED;
    FPort = &port;
    stream = std::make_unique<Stream>(*this);
    return MMSYSERR_NOERROR;
}

void LineWave::Play(Frame& silence) {
    if (!FRunning) return;
    const std::span bytes(reinterpret_cast<Byte*>(silence.data()), sizeof silence);
    // A short count, such as 200 of the 320 bytes, ends the run until the next Start.
    if (FPort->Take(bytes) < bytes.size()) FRunning = false;
}

void LineWave::Record(const Frame& frame) {
    if (FRunning) FPort->Give({reinterpret_cast<const Byte*>(frame.data()), sizeof frame});
}

void LineWave::Unplug() {
    // Cleared before Fail, so that a program that reacts by opening the device again is refused.
    FWake = nullptr;
    if (FPort) FPort->Fail(MMSYSERR_NODRIVER);
}

}  // namespace marvix::exchange
