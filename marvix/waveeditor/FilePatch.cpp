/*
 * Overwrites part of a stream by way of a scratch stream, which first takes the replacement and
 * then, behind it, what gets replaced. The Add methods and SetField merely collect; Commit saves
 * the old contents, writes, and on failure runs the same Write with the saved data. The scratch
 * stream starts in memory and moves to a temporary file once MakeRoom finds that it would outgrow
 * FBuffer.
 */
#include <marvix/foundation/Errors.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/waveeditor/FilePatch.h>

#include <algorithm>
#include <utility>

namespace marvix {

int CopyBytes(TStream& from, TStream& to, std::int64_t count, std::span<Byte> buffer,
              int writeError) {
    while (count > 0) {
        // The last piece is shorter: 100000 bytes through a buffer of 65536 go as 65536 and 34464.
        // The buffer must not be empty, or count would never fall.
        const std::span piece = buffer.first(std::min<std::int64_t>(count, std::ssize(buffer)));
        if (const int error = ReadWaveBytes(from, piece)) return error;
        if (!to.WriteAll(piece)) return writeError;
        count -= std::ssize(piece);
    }
    return 0;
}

int ReadWaveBytes(TStream& from, std::span<Byte> bytes) {
    if (from.ReadExactly(bytes)) return 0;
    return from.Position >= from.Size ? errors::BadWaveFile : errors::FileReadWrite;
}

// A few bytes stay in memory, so that the end of a recording can be cut off even on a full disk.
int FilePatch::MakeRoom(std::int64_t count) {
    if (FTemporary || FMemory.Size + count <= std::ssize(FBuffer)) return 0;
    int error = 0;
    FTemporary = TQXFileStream::CreateTemporary(GetTempPath() + "we", ".tmp", error);
    if (error != 0) return error;
    FScratch = FTemporary.get();
    // Carries over what memory held. FTemporary is set by now, so the nested MakeRoom returns at
    // once.
    return Add(FMemory.Memory());
}

int FilePatch::Add(ByteView bytes) {
    if (const int error = MakeRoom(std::ssize(bytes))) return error;
    return FScratch->WriteAll(bytes) ? 0 : errors::FileReadWrite;
}

int FilePatch::Add(TStream& from, std::int64_t offset, std::int64_t count) {
    if (const int error = MakeRoom(count)) return error;
    if (!from.SeekTo(offset)) return errors::FileReadWrite;
    return CopyBytes(from, *FScratch, count, FBuffer, errors::FileReadWrite);
}

void FilePatch::SetField(std::int64_t offset, std::uint32_t value) {
    AppendLittleEndian<std::uint32_t>(FFields.emplace_back(Field{offset, {}}).value, value);
}

int FilePatch::Commit() {
    const std::int64_t oldSize = FFile.Size;
    const std::int64_t added = FScratch->Size;
    if (added < 0 || oldSize < FOffset) return errors::FileReadWrite;

    // There is nothing to save beyond the old end. With a file of 1000 bytes, FOffset 900 and 300
    // new bytes, 100 are replaced; the scratch stream then holds the new ones at 0 and the old
    // ones at 300.
    const std::int64_t replaced = std::min(added, oldSize - FOffset);
    if (const int error = Add(FFile, FOffset, replaced)) return error;
    std::vector<Field> oldFields = FFields;
    for (auto& [offset, value] : oldFields) {
        if (!FFile.SeekTo(offset) || !FFile.ReadExactly(value)) return errors::FileReadWrite;
    }

    // Cutting the file comes last, since what it removes has not been saved.
    if (Write(0, added, FFields) && (!FDropsTheRest || Resize(FOffset + added))) return 0;
    Resize(oldSize);
    Write(added, replaced, oldFields);
    return errors::FileReadWrite;
}

// Goes on after a failure, so that as much as possible is put back.
bool FilePatch::Write(std::int64_t scratchOffset, std::int64_t count,
                      const std::vector<Field>& fields) {
    bool written = FScratch->SeekTo(scratchOffset) && FFile.SeekTo(FOffset) &&
                   CopyBytes(*FScratch, FFile, count, FBuffer, errors::FileReadWrite) == 0;
    for (const auto& [offset, value] : fields) {
        // The operator does not short-circuit, so later fields are still tried after a failed one.
        written &= FFile.SeekTo(offset) && FFile.WriteAll(value);
    }
    return written;
}

bool FilePatch::Resize(std::int64_t size) {
    // A size that StreamOffset cannot hold is refused, as the cast would change it.
    return std::in_range<StreamOffset>(size) && FFile.SetSize(static_cast<StreamOffset>(size));
}

}  // namespace marvix
