#include <marvix/foundation/Errors.h>
#include <marvix/voice/Background.h>

namespace marvix::voice {

int TBackground::Prepare(const WideString& fileNames, bool isUnicode, const SampleFormat& format,
                         std::size_t blockSize) {
    FFormat = format;
    FBuffer.resize(blockSize);
    if (!fileNames.empty()) {
        if (const int error = ListFiles(fileNames, isUnicode, FBackFileList)) return error;
    }
    int size = 0;
    if (const int error = CheckItems(FBackFileList, format, size)) return error;
    return CheckItems(FBackMemoryList, format, size);
}

int TBackground::MixInto(std::span<Byte> block, int percent, bool autoRepeat) {
    while (!block.empty()) {
        if (FSource.AtEnd()) {
            FSource = {};
            const TWaveItem* const item = NextItem(autoRepeat);
            if (!item) break;
            if (const int error = FSource.OpenToPlay(*item, FFormat)) return error;
        }
        const ByteView stretch = FSource.Read(std::span(FBuffer).first(block.size()));
        if (stretch.empty()) return errors::FileReadWrite;
        gfMixSamples(block, stretch, percent, FFormat.bits);
        block = block.subspan(stretch.size());
    }
    return 0;
}

const TWaveItem* TBackground::NextItem(bool autoRepeat) {
    const std::size_t files = FBackFileList.size();
    const std::size_t count = files + FBackMemoryList.size();
    if (FBackIndex >= count && autoRepeat) FBackIndex = 0;
    if (FBackIndex >= count) return nullptr;
    const std::size_t index = FBackIndex++;
    return index < files ? &FBackFileList[index] : &FBackMemoryList[index - files];
}

}  // namespace marvix::voice
