#pragma once

#include <marvix/platform/wave/WaveDevices.h>

#include "Frame.h"

namespace marvix::exchange {

/// A line's wave output or input. It keeps the exchange's pace whether there is a call or not.
class LineWave final : public WaveDevice {
public:
    /// `wake` is called when the device wants frames again.
    LineWave(WideString name, std::function<void()> wake);

    [[nodiscard]] WideString Name() const override { return FName; }
    [[nodiscard]] MMRESULT Nearest(SampleFormat& format) override;
    [[nodiscard]] MMRESULT Open(const SampleFormat& format, WavePort& port,
                                std::unique_ptr<WaveStream>& stream) override;

    [[nodiscard]] bool Busy() const { return FRunning; }
    void Play(Frame& silence);
    void Record(const Frame& frame);

    /// The exchange is being taken down, and a program may still have the device open.
    void Unplug();

private:
    class Stream;

    WideString FName;
    std::function<void()> FWake;
    WavePort* FPort = nullptr;
    bool FRunning = false;
};

}  // namespace marvix::exchange
