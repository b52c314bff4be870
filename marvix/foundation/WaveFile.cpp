#include <marvix/foundation/Errors.h>
#include <marvix/foundation/FileList.h>
#include <marvix/foundation/Rounding.h>
#include <marvix/foundation/WaveFile.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/FileSearch.h>

#include <algorithm>
#include <array>

namespace marvix {
namespace {

constexpr FOURCC FormatChunk = mmioStringToFOURCC("fmt");

bool FileExists(const WideString& fileName) {
    const auto found = FindFile(fileName);
    return found && gfIsFile(found->attributes);
}

Bytes FormatBytes(const WAVEFORMATEX& format) {
    Bytes bytes;
    AppendLittleEndian<WORD>(bytes, format.wFormatTag);
    AppendLittleEndian<WORD>(bytes, format.nChannels);
    AppendLittleEndian<DWORD>(bytes, format.nSamplesPerSec);
    AppendLittleEndian<DWORD>(bytes, format.nAvgBytesPerSec);
    AppendLittleEndian<WORD>(bytes, format.nBlockAlign);
    AppendLittleEndian<WORD>(bytes, format.wBitsPerSample);
    AppendLittleEndian<WORD>(bytes, 0);  // no extra bytes follow
    return bytes;
}

Bytes FactBytes(const WAVEFORMATEX& format, DWORD dataSize) {
    const double seconds = format.nAvgBytesPerSec ? 1.0 * dataSize / format.nAvgBytesPerSec : 0;
    Bytes bytes;
    AppendLittleEndian<DWORD>(bytes, static_cast<DWORD>(Round(seconds * format.nSamplesPerSec)));
    return bytes;
}

bool WriteChunk(TStream& file, FOURCC id, ByteView content) {
    MMCKINFO chunk{.ckid = id, .cksize = static_cast<DWORD>(content.size())};
    return mmioCreateChunk(file, chunk) == MMSYSERR_NOERROR && file.WriteAll(content);
}

template <int Width>
void Mix(Byte* samples, const Byte* other, std::size_t size, std::int64_t percent) {
    for (std::size_t at = 0; at + Width <= size; at += Width) {
        const std::int64_t hundredths = percent * LoadSample(other + at, Width) +
                                        (100 - percent) * LoadSample(samples + at, Width);
        StoreSample(samples + at, Width, Round(static_cast<double>(hundredths) / 100));
    }
}

AnsiString TwoDigits(std::int64_t number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

}  // namespace

int MMIOToQXResult(int errorCode, const WideString& fileName) {
    using namespace errors;
    switch (static_cast<MMRESULT>(errorCode)) {
        case MMIOERR_FILENOTFOUND: return FileExists(fileName) ? FileAllocated : FileNotFound;
        case MMIOERR_PATHNOTFOUND: return FileNotFound;
        case MMIOERR_CANNOTOPEN: return FileOpen;
        case MMIOERR_ACCESSDENIED: return FileProtected;
        case MMIOERR_SHARINGVIOLATION: return FileInUse;
        case MMIOERR_NETWORKERROR: return NetworkNotResponding;
        case MMIOERR_TOOMANYOPENFILES: return TooManyOpenFiles;
        case MMIOERR_INVALIDFILE: return BadFileName;
        default: return Failed;
    }
}

int gfOpenWaveFile(const WideString& fileName, DWORD flags, bool isUnicode, HMMIO& file) {
    if (fileName.empty()) return errors::InvalidArgument;
    const WideString name = NameForCall(fileName, isUnicode);
    const MMRESULT result = mmioOpen(name, flags, file);
    return result ? MMIOToQXResult(static_cast<int>(result), name) : 0;
}

WAVEFORMATEX gfParseWaveFormat(ByteView bytes) {
    return {LoadLittleEndian<WORD>(bytes, 0),  LoadLittleEndian<WORD>(bytes, 2),
            LoadLittleEndian<DWORD>(bytes, 4), LoadLittleEndian<DWORD>(bytes, 8),
            LoadLittleEndian<WORD>(bytes, 12), LoadLittleEndian<WORD>(bytes, 14)};
}

int gfReadWaveHeader(TStream& file, TWaveHeader& header, int withoutData) {
    header = {};
    MMCKINFO format{FormatChunk};
    if (mmioDescend(file, header.Riff, nullptr) || mmioDescend(file, format, &header.Riff) ||
        format.cksize < WaveFormatSize) {
        return errors::BadWaveFile;
    }
    std::array<Byte, WaveFormatSize> fields{};
    if (!file.ReadExactly(fields)) return errors::FileReadWrite;
    header.Format = gfParseWaveFormat(fields);
    if (header.Format.wFormatTag != WAVE_FORMAT_PCM || mmioAscend(file, format)) {
        return errors::BadWaveFile;
    }
    const MMRESULT result = mmioDescend(file, header.Data, &header.Riff);
    if (result == MMIOERR_CHUNKNOTFOUND) return withoutData;
    return result ? errors::BadWaveFile : 0;
}

bool gfWriteWaveHeader(TStream& file, TWaveHeader& header, DWORD dataSize, bool withFact) {
    header.Riff.cksize = dataSize + (withFact ? 50 : 38);
    header.Data.cksize = dataSize;
    return mmioCreateChunk(file, header.Riff) == MMSYSERR_NOERROR &&
           WriteChunk(file, FormatChunk, FormatBytes(header.Format)) &&
           (!withFact ||
            WriteChunk(file, mmioStringToFOURCC("fact"), FactBytes(header.Format, dataSize))) &&
           mmioCreateChunk(file, header.Data) == MMSYSERR_NOERROR;
}

void gfMixSamples(std::span<Byte> samples, ByteView other, int percent, int bitsPerSample) {
    const auto mix = bitsPerSample == 16   ? Mix<2>
                     : bitsPerSample == 24 ? Mix<3>
                     : bitsPerSample == 32 ? Mix<4>
                                           : Mix<1>;
    mix(samples.data(), other.data(), std::min(samples.size(), other.size()), percent);
}

AnsiString gfByteToTime(const SampleFormat& format, int bytePosition, int timeFormat) {
    const double bitsPerSecond = 1.0 * format.rate * format.channels * format.bits;
    const std::int64_t hundredths =
        bitsPerSecond > 0 ? Trunc(std::max(bytePosition, 0) * 800.0 / bitsPerSecond) : 0;
    AnsiString text = TwoDigits(hundredths / 6000) + ":" + TwoDigits(hundredths / 100 % 60);
    if (timeFormat == 0) return text;
    const std::int64_t fraction = hundredths % 100;
    return text + ":" + (timeFormat == 1 ? std::to_string(fraction / 10) : TwoDigits(fraction));
}

}  // namespace marvix
