#pragma once

#include <marvix/platform/classes/Streams.h>

#include <memory>

namespace marvix {

/// errors::BadWaveFile when the stream ends early, errors::FileReadWrite when reading it fails.
[[nodiscard]] int ReadWaveBytes(TStream& from, std::span<Byte> bytes);

/// Copies from one stream's position to the other's, through `buffer`. It fails as ReadWaveBytes
/// does, and with `writeError` when `to` does not take everything.
[[nodiscard]] int CopyBytes(TStream& from, TStream& to, std::int64_t count, std::span<Byte> buffer,
                            int writeError);

/// A change to a file in place that happens entirely or not at all.
///
/// The new bytes are gathered in a temporary file, and the bytes that they will replace are saved
/// behind them. Only then is the file written; if that fails, what was saved is put back. Unlike
/// renaming a new file over the old, this keeps its owner, its rights and its other names.
class FilePatch {
public:
    /// The new bytes go to `offset` of `file`. All copying passes through `buffer`.
    FilePatch(TStream& file, std::int64_t offset, std::span<Byte> buffer)
        : FFile(file), FOffset(offset), FBuffer(buffer) {}

    /// Adds the next new bytes.
    [[nodiscard]] int Add(ByteView bytes);
    [[nodiscard]] int Add(TStream& from, std::int64_t offset, std::int64_t count);

    /// Also changes a 32-bit field that lies in front of the new bytes.
    void SetField(std::int64_t offset, std::uint32_t value);

    /// Makes the file end where the new bytes do.
    void DropTheRest() { FDropsTheRest = true; }

    [[nodiscard]] int Commit();

private:
    struct Field {
        std::int64_t offset;
        Bytes value;
    };

    [[nodiscard]] int MakeRoom(std::int64_t count);
    bool Write(std::int64_t scratchOffset, std::int64_t count, const std::vector<Field>& fields);
    bool Resize(std::int64_t size);

    TStream& FFile;
    const std::int64_t FOffset;
    const std::span<Byte> FBuffer;
    TMemoryStream FMemory;
    std::unique_ptr<TStream> FTemporary;
    TStream* FScratch = &FMemory;
    std::vector<Field> FFields;
    bool FDropsTheRest = false;
};

}  // namespace marvix
