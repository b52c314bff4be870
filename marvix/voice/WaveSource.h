#pragma once

#include <marvix/foundation/WaveFile.h>

#include <vector>

namespace marvix::voice {

/// Where a WAVE file is: under a name, or in memory.
struct TWaveItem {
    std::optional<WideString> FileName;
    bool IsUnicode = true;
    ByteView Memory;
    std::shared_ptr<const void> Owner;  ///< of the memory, if the component loaded it
};

using TWaveItems = std::vector<TWaveItem>;

/// The files of a list in the syntax of gfPopulateFileList, all of which must be there.
[[nodiscard]] int ListFiles(const WideString& fileNames, bool isUnicode, TWaveItems& items);

/// Checks that all are WAVE files of one format (errors::WaveFormatsDiffer), which is `format` if
/// that is given. `totalDataSize` grows by the size of each that passes.
[[nodiscard]] int CheckItems(const TWaveItems& items, std::optional<SampleFormat> format,
                             int& totalDataSize);

/// Reads the samples of a WAVE file, in whole frames.
class TWaveSource {
public:
    /// Opens and checks the file.
    [[nodiscard]] int Open(const TWaveItem& item);

    /// Opens it for playing all of it. errors::WaveFormatsDiffer unless it has `format`, if given.
    [[nodiscard]] int OpenToPlay(const TWaveItem& item, std::optional<SampleFormat> format);

    [[nodiscard]] const WAVEFORMATEX& Record() const { return FHeader.Format; }
    [[nodiscard]] SampleFormat Format() const { return SampleFormatOf(Record()); }
    [[nodiscard]] int DataSize() const;

    /// Limits reading to the frames that hold the bytes `from` to `to`, and goes to the first.
    [[nodiscard]] int SetRange(int from, int to);
    [[nodiscard]] int From() const { return FPlayFrom; }
    [[nodiscard]] int Rewind();

    /// Also before anything has been opened.
    [[nodiscard]] bool AtEnd() const { return FPlayPos > FPlayTo; }

    /// Fills the front of `buffer` and returns that part, which is empty when the file fails.
    [[nodiscard]] std::span<Byte> Read(std::span<Byte> buffer);

private:
    [[nodiscard]] int FrameSize() const;

    std::shared_ptr<const void> FOwner;
    HMMIO FFile;
    TWaveHeader FHeader;
    int FPlayFrom = 0;
    int FPlayTo = -1;
    int FPlayPos = 0;
};

}  // namespace marvix::voice
