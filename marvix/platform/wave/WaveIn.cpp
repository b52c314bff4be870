/*
 * Records sound into blocks that the program lends. Sound given by the stream is converted into
 * FSamples, and FillBuffers pours it into the queued blocks, front first. Both a new block and new
 * sound lead there, so either may come first and wait for the other. The free functions answer a
 * null handle with MMSYSERR_INVALHANDLE and forward the other calls.
 */
#include <marvix/platform/wave/OpenDevice.h>

#include <utility>

namespace marvix {

class WaveInput final : public OpenDevice {
public:
    explicit WaveInput(HWND window) : OpenDevice(WaveDirection::Input, window) {}

    MMRESULT AddBuffer(WAVEHDR& header) {
        if (const MMRESULT error = Borrow(header)) return error;
        // Sound may be waiting already, in which case the block can be full and returned before
        // this call ends.
        FillBuffers();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start() {
        // A second Start finds the flag set and leaves the stream alone; after an error the flag
        // stays false.
        if (!FError && !std::exchange(FRunning, true)) FStream->Start();
        return FError;
    }

    MMRESULT Reset() {
        // From here until the next Start, Give drops what the stream still delivers.
        FRunning = false;
        FPosition = 0;
        ReturnAll();
        return MMSYSERR_NOERROR;
    }

    [[nodiscard]] std::int64_t Position() const { return FPosition; }

    void Give(ByteView samples) override {
        if (!FRunning || FError) return;
        FConverter.Convert(samples, FSamples);
        FillBuffers();

        const auto frameSize = static_cast<std::ptrdiff_t>(FFormat.FrameSize());
        // Signed, since less than the backlog is usually held. Only whole frames go, oldest first,
        // so the rest stays aligned: with 2-byte frames and an excess of 5, 5 / 2 * 2 = 4 bytes
        // are erased.
        const auto excess =
            std::ssize(FSamples) - static_cast<std::ptrdiff_t>(FFormat.BytesIn(Backlog));
        if (excess > 0) {
            FSamples.erase(FSamples.begin(), FSamples.begin() + excess / frameSize * frameSize);
        }
    }

private:
    static constexpr Duration Backlog = 2s;

    void FillBuffers() {
        while (!FHeaders.empty() && !FSamples.empty()) {
            WAVEHDR& header = *FHeaders.front();
            // A block may be partly filled from an earlier call, so writing resumes behind the
            // recorded bytes.
            const std::size_t count = MoveSamples(header.data.subspan(header.bytesRecorded));
            header.bytesRecorded += count;
            FPosition += count;
            if (header.bytesRecorded == header.data.size()) ReturnFirst();
        }
    }

    bool FRunning = false;
    // Bytes in the program's format that went into blocks since the last Reset; what waits in
    // FSamples is not counted.
    std::int64_t FPosition = 0;
};

void CloseWaveDevice::operator()(WaveInput* input) const {
    input->Close();
    delete input;
}

bool waveIsSender(const HWAVEIN& handle, const TMessage& message) {
    return handle && handle->Sent(message);
}

MMRESULT waveInOpen(HWAVEIN* handle, int deviceId, const WAVEFORMATEX& format, HWND window,
                    DWORD flags) {
    return OpenHandle(handle, deviceId, format, window, flags);
}

MMRESULT waveInAddBuffer(const HWAVEIN& handle, WAVEHDR& header) {
    return handle ? handle->AddBuffer(header) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStart(const HWAVEIN& handle) {
    return handle ? handle->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInReset(const HWAVEIN& handle) {
    return handle ? handle->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInGetPosition(const HWAVEIN& handle, std::int64_t& bytes) {
    if (!handle) return MMSYSERR_INVALHANDLE;
    bytes = handle->Position();
    return MMSYSERR_NOERROR;
}

}  // namespace marvix
