#pragma once

#include <marvix/foundation/WaveFile.h>

namespace marvix::voice {

/// A WAVE file that is being recorded. However that ends, it is left valid.
class TRecordFile {
public:
    TRecordFile() = default;
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;
    ~TRecordFile() { cfCloseRecFile(); }

    /// Replaces the file of that name by one without samples.
    [[nodiscard]] int OpenRecFile(const WideString& fileName, bool isUnicode,
                                  const SampleFormat& format);

    /// Begins in a stream that is open and empty.
    [[nodiscard]] int Begin(HMMIO file, const SampleFormat& format);

    /// Appends whole frames. False when the disk or the file is full; those that fit are kept.
    [[nodiscard]] bool Write(ByteView samples);

    /// It stays after closing.
    [[nodiscard]] int BytesWritten() const { return FBytesWritten; }

    /// False when the sizes could not be written.
    bool cfCloseRecFile();

private:
    [[nodiscard]] bool CutAfterSamples();

    HMMIO FFile;
    TWaveHeader FHeader;
    int FBytesWritten = 0;
};

}  // namespace marvix::voice
