#include <marvix/foundation/Errors.h>
#include <marvix/voice/RecordFile.h>

#include <algorithm>
#include <climits>

namespace marvix::voice {

int TRecordFile::OpenRecFile(const WideString& fileName, bool isUnicode,
                             const SampleFormat& format) {
    HMMIO file;
    const int error =
        gfOpenWaveFile(fileName, MMIO_CREATE | MMIO_EXCLUSIVE | MMIO_WRITE, isUnicode, file);
    return error ? error : Begin(std::move(file), format);
}

int TRecordFile::Begin(HMMIO file, const SampleFormat& format) {
    FHeader = {.Format = FormatRecord(format)};
    FBytesWritten = 0;
    if (!gfWriteWaveHeader(*file, FHeader, 0, false)) return errors::FileWrite;
    FFile = std::move(file);
    return 0;
}

bool TRecordFile::Write(ByteView samples) {
    // Positions are 32-bit integers, and one byte is kept for the padding.
    const std::int64_t room = INT_MAX - 1 - FHeader.Data.dataOffset - FBytesWritten;
    const auto wanted = static_cast<int>(std::min<std::int64_t>(std::ssize(samples), room));
    const int written = FFile->Write(samples.data(), wanted);
    FBytesWritten += written - written % FHeader.Format.nBlockAlign;
    return written == std::ssize(samples);
}

bool TRecordFile::CutAfterSamples() {
    return FFile->SetSize(static_cast<StreamOffset>(FHeader.Data.dataOffset + FBytesWritten));
}

bool TRecordFile::cfCloseRecFile() {
    if (!FFile) return true;
    const auto endData = [&] { return CutAfterSamples() && !mmioAscend(*FFile, FHeader.Data); };
    bool ended = endData();
    if (!ended && FBytesWritten % 2 != 0) {
        FBytesWritten -= FHeader.Format.nBlockAlign;  // a full disk has no room for the pad byte
        ended = endData();
    }
    ended = ended && !mmioAscend(*FFile, FHeader.Riff);
    FFile.reset();
    return ended;
}

}  // namespace marvix::voice
