#include <marvix/foundation/Errors.h>
#include <marvix/waveeditor/FilePatch.h>
#include <marvix/waveeditor/WaveEdits.h>

#include <algorithm>
#include <array>

namespace marvix {
namespace {

int BytesPerSample(const WAVEFORMATEX& format) {
    return std::clamp((format.wBitsPerSample + 7) / 8, 1, 8);
}

/// Finds the samples among the first few chunks from `offset` on.
int cfSeekDataPos(TStream& stream, std::int64_t offset, MMCKINFO& data, int withoutData) {
    constexpr int ChunksToTry = 4;
    for (int chunk = 0; chunk < ChunksToTry; ++chunk) {
        std::array<Byte, 8> head{};
        if (!stream.SeekTo(offset) || !stream.ReadExactly(head)) return withoutData;
        data.cksize = LoadLittleEndian<DWORD>(head, 4);
        data.dataOffset = offset + std::ssize(head);
        if (LoadLittleEndian<FOURCC>(head) == data.ckid) return 0;
        offset = data.dataOffset + data.cksize;
    }
    return errors::BadWaveFile;
}

/// Programs that write a wave as they go leave its outer size wrong or its chunks unpadded. Such a
/// wave will do as a source if its format comes first and its samples follow soon.
int ReadCarelessHeader(TStream& stream, TWaveHeader& header, int withoutData) {
    constexpr int FormatOffset = 20;

    std::array<Byte, FormatOffset + WaveFormatSize> start{};
    if (!stream.SeekTo(0) || !stream.ReadExactly(start)) return errors::BadWaveFile;
    const auto formatSize = LoadLittleEndian<DWORD>(start, FormatOffset - 4);
    header.Format = gfParseWaveFormat(ByteView(start).subspan(FormatOffset));
    if (formatSize < WaveFormatSize || header.Format.wFormatTag != WAVE_FORMAT_PCM) {
        return errors::BadWaveFile;
    }
    return cfSeekDataPos(stream, std::int64_t{FormatOffset} + formatSize, header.Data, withoutData);
}

/// Fills `bytes` from `position` on, going back to the start of the source whenever it ends.
int ReadRound(const WaveSource& source, int position, std::span<Byte> bytes) {
    for (position %= source.size; !bytes.empty(); position = 0) {
        const std::span piece =
            bytes.first(std::min<std::size_t>(bytes.size(), source.size - position));
        if (!source.stream->SeekTo(source.offset + position)) return errors::FileReadWrite;
        if (const int error = ReadWaveBytes(*source.stream, piece)) return error;
        bytes = bytes.subspan(piece.size());
    }
    return 0;
}

}  // namespace

int OpenWave::FrameSize() const {
    return BytesPerSample(header.Format) * std::max<int>(header.Format.nChannels, 1);
}

Block OpenWave::FramesBetween(int from, int to) const {
    const int first = FrameOf(std::clamp(std::min(from, to), 0, Size()));
    const int last = FrameOf(std::clamp(std::max(from, to), 0, Size()));
    return {first, last - first + std::min(FrameSize(), Size() - last)};
}

int OpenSource(TStream& stream, const OpenWave& wave, int withoutData, WaveSource& source) {
    TWaveHeader header;
    if (gfReadWaveHeader(stream, header, withoutData) != 0) {
        if (const int error = ReadCarelessHeader(stream, header, withoutData)) return error;
    }
    const auto essentials = [](const WAVEFORMATEX& format) {
        return std::tuple(format.nChannels, format.nSamplesPerSec, format.wBitsPerSample);
    };
    if (essentials(header.Format) != essentials(wave.header.Format)) {
        return errors::WaveFormatsDiffer;
    }
    const MMCKINFO& data = header.Data;
    if (!std::in_range<int>(data.cksize) || data.dataOffset + data.cksize > stream.Size) {
        return errors::BadWaveFile;
    }
    source = {&stream, data.dataOffset, wave.FrameOf(static_cast<int>(data.cksize))};
    return 0;
}

int SpliceWave(OpenWave& wave, Block removed, const WaveSource& inserted, std::span<Byte> buffer) {
    const std::int64_t size = std::int64_t{wave.Size()} - removed.size + inserted.size;
    const std::int64_t end = wave.OffsetOf(0) + size + size % 2;
    if (!std::in_range<int>(end)) return errors::FileReadWrite;  // it could not be loaded again

    FilePatch patch(*wave.FMMIOHandle, wave.OffsetOf(removed.first), buffer);
    constexpr Byte Pad[] = {0};
    int error = inserted.size > 0 ? patch.Add(*inserted.stream, inserted.offset, inserted.size) : 0;
    if (!error)
        error =
            patch.Add(*wave.FMMIOHandle, wave.OffsetOf(removed.End()), wave.Size() - removed.End());
    if (!error && size % 2 != 0) error = patch.Add(Pad);
    if (error) return error;

    const std::int64_t riffOffset = wave.header.Riff.dataOffset;
    patch.SetField(riffOffset - 4, static_cast<DWORD>(end - riffOffset));
    patch.SetField(wave.OffsetOf(0) - 4, static_cast<DWORD>(size));
    patch.DropTheRest();
    return patch.Commit();
}

int MixWave(OpenWave& wave, Block block, const WaveSource& source, int percent, bool loop,
            std::span<Byte> buffer) {
    if (!loop || source.size == 0) block.size = std::min(block.size, source.size);
    if (!wave.FMMIOHandle->SeekTo(wave.OffsetOf(block.first))) return errors::FileReadWrite;

    const int sampleSize = BytesPerSample(wave.header.Format);
    const int pieceSize = static_cast<int>(buffer.size()) / sampleSize * sampleSize;
    FilePatch patch(*wave.FMMIOHandle, wave.OffsetOf(block.first), buffer);
    Bytes own;
    for (int done = 0; done < block.size; done += static_cast<int>(own.size())) {
        own.resize(std::min(pieceSize, block.size - done));
        const std::span other = buffer.first(own.size());
        if (!wave.FMMIOHandle->ReadExactly(own)) return errors::FileReadWrite;
        if (const int error = ReadRound(source, done, other)) return error;
        gfMixSamples(own, other, percent, 8 * sampleSize);
        if (const int error = patch.Add(own)) return error;
    }
    return patch.Commit();
}

}  // namespace marvix
