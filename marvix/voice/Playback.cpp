#include <marvix/voice/Playback.h>

#include <algorithm>
#include <climits>

namespace marvix::voice {
namespace {

// Eight channels of 32 bits at 192 kHz stay below it. The blocks are sized by the byte rate, so a
// header that claims more must not be believed.
constexpr double HighestByteRate = 8 << 20;

bool HasSaneByteRate(const WAVEFORMATEX& record) {
    const double implied = record.nSamplesPerSec * (record.wBitsPerSample / 8.0) * record.nChannels;
    return std::max<double>(record.nAvgBytesPerSec, implied) <= HighestByteRate;
}

}  // namespace

TPlayback::TPlayback(const QXVoice& voice, TMultiFileType type, const TWaveItems& list,
                     const TWaveItems& backMemoryList)
    : FVoice(voice), FMultiFileType(type), FList(list), FBackground(backMemoryList) {}

int TPlayback::cfReadPlayFile(int from, int to, SampleFormat& format) {
    if (FList.empty()) return errors::FileEmpty;
    if (const int error = FSource.OpenToPlay(FList.front(), {})) return error;
    format = FSource.Format();
    if (!HasSaneByteRate(FSource.Record())) return errors::BadWaveFile;
    if (const int error = FSource.SetRange(from, to)) return error;

    FPlayBufSize = BlockSize(format, FVoice.PlayBufferSize);
    return FBackground.Prepare(FVoice.BackgroundFiles, FVoice.cfIsUni(), format, FPlayBufSize);
}

int TPlayback::OpenDevice(int deviceID, HWND window) {
    const DWORD flags = FVoice.UseCodec ? WAVE_MAPPED : 0;
    return CodeOfOpening(waveOutOpen(&FDevice, deviceID, FSource.Record(), window, flags));
}

void TPlayback::PrepareBlocks() {
    for (Bytes& buffer : FBuffers) buffer.resize(FPlayBufSize);
}

int TPlayback::QueueBlocks(int count) {
    while (FBuffersQueued < count && !FLastQueued) {
        if (const int error = cfPrepareWaveBuffer()) return error;
    }
    return 0;
}

int TPlayback::cfPrepareWaveBuffer() {
    if (FSource.AtEnd()) {
        ShowMessage("Abnormal error number 145");
        return errors::FileReadWrite;
    }
    WAVEHDR& header = FHeaders[FCurrentBuffer];
    header.data = FSource.Read(FBuffers[FCurrentBuffer]);
    if (header.data.empty()) return errors::FileReadWrite;

    if (FVoice.BackgroundEnabled && FVoice.BackgroundVolume > 0) {
        const int error =
            FBackground.MixInto(header.data, FVoice.BackgroundVolume, FVoice.BackgroundAutoRepeat);
        if (error) return error;
    }
    FBytesQueued += std::ssize(header.data);
    if (const int error = FSource.AtEnd() ? MoveOn() : 0) return error;

    if (const int error = CodeOf(waveOutWrite(FDevice, header))) return error;
    ++FBuffersQueued;
    FCurrentBuffer = 1 - FCurrentBuffer;
    return 0;
}

// The source is used up: on to the next item, the next round, or the end.
int TPlayback::MoveOn() {
    if (++FListIndex >= FList.size()) {
        if (!FVoice.AutoRepeat || FList.empty()) {
            FLastQueued = true;
            return 0;
        }
        if (!Position()) return errors::NoTimer;  // asking also forgets the rounds that are over
        FRestarts.push_back(FBytesQueued);
        FListIndex = 0;
    }
    if (FMultiFileType == TMultiFileType::mftSingleFile) return FSource.Rewind();
    return FSource.OpenToPlay(FList[FListIndex], FSource.Format());
}

std::optional<int> TPlayback::Position() {
    std::int64_t heard = 0;
    if (waveOutGetPosition(FDevice, heard) != MMSYSERR_NOERROR) return std::nullopt;
    for (; !FRestarts.empty() && FRestarts.front() <= heard; FRestarts.pop_front()) {
        FPositionBase = FRestarts.front();
    }
    return PositionOf(heard - FPositionBase);
}

int TPlayback::EndPosition() const {
    return PositionOf(FBytesQueued - (FRestarts.empty() ? FPositionBase : FRestarts.back()) - 1);
}

int TPlayback::PositionOf(std::int64_t bytesIntoRound) const {
    return static_cast<int>(std::min<std::int64_t>(FSource.From() + bytesIntoRound, INT_MAX));
}

}  // namespace marvix::voice
