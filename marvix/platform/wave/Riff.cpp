/*
 * Opens files and memory images as streams, and finds, writes and finishes the chunks in them. A
 * reader calls mmioDescend to reach a chunk and mmioAscend to go past it. A writer calls
 * mmioCreateChunk, writes the content, and then calls mmioAscend, which goes back to fill in the
 * size. Nested chunks are ascended innermost first, so that the outer size covers the inner pad
 * byte.
 */
#include <marvix/platform/wave/Riff.h>

#include <array>
#include <optional>
#include <utility>

namespace marvix {
namespace {

MMRESULT OpenError(SystemError error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return MMIOERR_FILENOTFOUND;
        case ERROR_PATH_NOT_FOUND: return MMIOERR_PATHNOTFOUND;
        case ERROR_NOT_ENOUGH_MEMORY: return MMIOERR_OUTOFMEMORY;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return MMIOERR_ACCESSDENIED;
        case ERROR_SHARING_VIOLATION: return MMIOERR_SHARINGVIOLATION;
        case ERROR_BAD_NETPATH:
        case ERROR_UNEXP_NET_ERR: return MMIOERR_NETWORKERROR;
        case ERROR_TOO_MANY_OPEN_FILES: return MMIOERR_TOOMANYOPENFILES;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE: return MMIOERR_INVALIDFILE;
        default: return MMIOERR_CANNOTOPEN;
    }
}

std::optional<DWORD> ReadField(TStream& file) {
    std::array<Byte, 4> field{};
    if (!file.ReadExactly(field)) return std::nullopt;
    return LoadLittleEndian<DWORD>(field);
}

bool WriteField(TStream& file, DWORD value) {
    std::array<Byte, 4> field{};
    StoreLittleEndian<DWORD>(field, 0, value);
    return file.WriteAll(field);
}

// Data at 20 with a size of 5 ends at 26, pad byte included. The sum is made in 64 bits, so a
// large declared size does not wrap.
std::int64_t EndOf(const MMCKINFO& chunk) {
    return chunk.dataOffset + chunk.cksize + chunk.cksize % 2;
}

}  // namespace

MMRESULT mmioOpen(const WideString& fileName, DWORD flags, HMMIO& file) {
    const FileAccess access = flags & MMIO_READWRITE ? FileAccess::ReadWrite
                              : flags & MMIO_WRITE   ? FileAccess::Write
                                                     : FileAccess::Read;
    const FileAccess share = flags & MMIO_EXCLUSIVE ? FileAccess::None : FileAccess::ReadWrite;
    const FileCreation creation =
        flags & MMIO_CREATE ? FileCreation::CreateAlways : FileCreation::OpenExisting;
    // A file that the handle still holds is closed before the new one is opened, and the handle
    // stays null if that fails.
    file.reset();
    File opened;
    if (const SystemError error = opened.Open(fileName, access, share, creation)) {
        return OpenError(error);
    }
    file = std::make_unique<THandleStream>(std::move(opened));
    return MMSYSERR_NOERROR;
}

HMMIO mmioOpen(ByteView image) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->SetPointer(image);
    return stream;
}

MMRESULT mmioDescend(TStream& file, MMCKINFO& chunk, const MMCKINFO* parent) {
    std::int64_t offset = file.Position;
    // Each step moves on by at least the 8 bytes of a chunk's head, so the search advances even
    // over chunks of size 0.
    while (!parent || offset < parent->dataOffset + parent->cksize) {
        if (!file.SeekTo(offset)) return MMIOERR_CANNOTSEEK;
        const auto id = ReadField(file);
        const auto size = ReadField(file);
        if (!id || !size) break;

        const MMCKINFO found{*id, chunk.fccType, *size, offset + 8};
        // Reading the form type also leaves the file just after it, where the first inner chunk
        // starts. If it cannot be read, the empty optional matches no type.
        if (*id == chunk.ckid && (*id != FOURCC_RIFF || ReadField(file) == chunk.fccType)) {
            chunk = found;
            return MMSYSERR_NOERROR;
        }
        // A file of zeros would otherwise be searched to its end, eight bytes at a time.
        if (*id == 0 && !parent) break;
        offset = EndOf(found);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioCreateChunk(TStream& file, MMCKINFO& chunk) {
    chunk.dataOffset = std::int64_t{file.Position} + 8;
    chunk.dirty = true;
    // The size is provisional, since mmioAscend overwrites it. The form type of a "RIFF" chunk
    // lies at dataOffset, and so counts as part of its size.
    const bool written = WriteField(file, chunk.ckid) && WriteField(file, chunk.cksize) &&
                         (chunk.ckid != FOURCC_RIFF || WriteField(file, chunk.fccType));
    return written ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

MMRESULT mmioAscend(TStream& file, MMCKINFO& chunk) {
    if (chunk.dirty) {
        // A "RIFF" chunk created at 0 has its data at 8; if writing stops at 44, the size is 36
        // and goes to offset 4.
        const std::int64_t size = file.Position - chunk.dataOffset;
        if (!std::in_range<DWORD>(size)) return MMIOERR_CANNOTWRITE;
        chunk.cksize = static_cast<DWORD>(size);
        constexpr Byte Pad[] = {0};
        if (size % 2 != 0 && !file.WriteAll(Pad)) return MMIOERR_CANNOTWRITE;
        if (!file.SeekTo(chunk.dataOffset - 4)) return MMIOERR_CANNOTSEEK;
        if (!WriteField(file, chunk.cksize)) return MMIOERR_CANNOTWRITE;
        chunk.dirty = false;
    }
    return file.SeekTo(EndOf(chunk)) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}

}  // namespace marvix
