#pragma once

#include <marvix/voice/Background.h>
#include <marvix/voice/Engine.h>

#include <deque>

namespace marvix::voice {

enum class TMultiFileType { mftSingleFile, mftMultiFiles, mftMultiMemBuffers };

/// One playback, from the opening of its source to the closing of its device. It streams in two
/// blocks that take turns, and neither raises events nor pumps.
class TPlayback {
public:
    /// `list` may change while it plays.
    TPlayback(const QXVoice& voice, TMultiFileType type, const TWaveItems& list,
              const TWaveItems& backMemoryList);

    /// Opens the first item, whose format goes to `format` as soon as it is known, and checks the
    /// background.
    [[nodiscard]] int cfReadPlayFile(int from, int to, SampleFormat& format);
    [[nodiscard]] int OpenDevice(int deviceID, HWND window);
    void PrepareBlocks();
    [[nodiscard]] const HWAVEOUT& Device() const { return FDevice; }

    /// Fills and queues blocks until the device holds `count`, or the last one.
    [[nodiscard]] int QueueBlocks(int count);
    void BlockReturned() { --FBuffersQueued; }
    [[nodiscard]] bool HasBlocksOut() const { return FBuffersQueued > 0; }

    /// The byte that is being heard; none when the device cannot tell.
    [[nodiscard]] std::optional<int> Position();
    /// The last byte that was queued.
    [[nodiscard]] int EndPosition() const;

    [[nodiscard]] std::weak_ptr<const void> Watch() const { return FLifetime.Watch(); }

private:
    [[nodiscard]] int cfPrepareWaveBuffer();
    [[nodiscard]] int MoveOn();
    [[nodiscard]] int PositionOf(std::int64_t bytesIntoRound) const;

    const QXVoice& FVoice;
    const TMultiFileType FMultiFileType;
    const TWaveItems& FList;
    std::size_t FListIndex = 0;
    TWaveSource FSource;
    TBackground FBackground;

    std::size_t FPlayBufSize = 0;
    Bytes FBuffers[2];
    WAVEHDR FHeaders[2];
    int FCurrentBuffer = 0;
    int FBuffersQueued = 0;
    bool FLastQueued = false;
    HWAVEOUT FDevice;

    // In the device's count of bytes: what it was given, where the round that is being heard
    // began, and where the rounds begin that are still to be heard.
    std::int64_t FBytesQueued = 0;
    std::int64_t FPositionBase = 0;
    std::deque<std::int64_t> FRestarts;

    Lifetime FLifetime;
};

}  // namespace marvix::voice
