#include <marvix/foundation/Errors.h>
#include <marvix/foundation/FileList.h>
#include <marvix/voice/WaveSource.h>

#include <algorithm>
#include <climits>

namespace marvix::voice {

int ListFiles(const WideString& fileNames, bool isUnicode, TWaveItems& items) {
    TDynamicFileList files;
    if (const int error = gfPopulateFileList(fileNames, files, true, isUnicode, true)) return error;
    for (TFileList& file : files) items.push_back({std::move(file.FileName), isUnicode});
    return 0;
}

int CheckItems(const TWaveItems& items, std::optional<SampleFormat> format, int& totalDataSize) {
    for (const TWaveItem& item : items) {
        TWaveSource source;
        if (const int error = source.Open(item)) return error;
        if (format && format != source.Format()) return errors::WaveFormatsDiffer;
        format = source.Format();
        totalDataSize += std::min(source.DataSize(), INT_MAX - totalDataSize);
    }
    return 0;
}

int TWaveSource::Open(const TWaveItem& item) {
    *this = {};
    if (!item.FileName) {
        FOwner = item.Owner;
        FFile = mmioOpen(item.Memory);
    } else if (const int error = gfOpenWaveFile(*item.FileName, MMIO_READ, item.IsUnicode, FFile)) {
        return error;
    }
    if (const int error = gfReadWaveHeader(*FFile, FHeader, errors::BadWaveFile)) return error;
    return DataSize() == 0 ? errors::FileEmpty : 0;
}

int TWaveSource::OpenToPlay(const TWaveItem& item, std::optional<SampleFormat> format) {
    if (const int error = Open(item)) return error == errors::Failed ? errors::FileOpen : error;
    if (format && format != Format()) return errors::WaveFormatsDiffer;
    return SetRange(0, -1);
}

int TWaveSource::DataSize() const {
    return static_cast<int>(std::min<DWORD>(FHeader.Data.cksize, INT_MAX));
}

int TWaveSource::FrameSize() const {
    return static_cast<int>(std::max<std::size_t>(Format().FrameSize(), 1));
}

int TWaveSource::SetRange(int from, int to) {
    if (to < -1) return errors::InvalidArgument;
    const int frameSize = FrameSize();
    const int frames = DataSize() / frameSize;
    if (frames == 0) return errors::FileEmpty;

    const int last = to == -1 ? frames - 1 : std::min(to / frameSize, frames - 1);
    FPlayFrom = std::clamp(from / frameSize, 0, last) * frameSize;
    FPlayTo = (last + 1) * frameSize - 1;
    return Rewind();
}

int TWaveSource::Rewind() {
    FPlayPos = FPlayFrom;
    return FFile->SeekTo(FHeader.Data.dataOffset + FPlayFrom) ? 0 : errors::FileReadWrite;
}

std::span<Byte> TWaveSource::Read(std::span<Byte> buffer) {
    const int wanted = std::min(static_cast<int>(buffer.size()), FPlayTo + 1 - FPlayPos);
    const int count = FFile->Read(buffer.data(), wanted) / FrameSize() * FrameSize();
    FPlayPos += count;
    return buffer.first(count);
}

}  // namespace marvix::voice
