#pragma once

// RIFF files. A chunk is a four-character code, a 32-bit size, and that many bytes padded to an
// even number. The bytes of a "RIFF" chunk are a form type and more chunks.
//
// The chunk functions work on any stream. Reading, writing and seeking are the stream's own.

#include <marvix/platform/classes/Streams.h>
#include <marvix/platform/wave/WaveDevices.h>

namespace marvix {

inline constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
inline constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
inline constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
inline constexpr MMRESULT MMIOERR_CANNOTWRITE = 262;
inline constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
inline constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
inline constexpr MMRESULT MMIOERR_PATHNOTFOUND = 267;
inline constexpr MMRESULT MMIOERR_ACCESSDENIED = 268;
inline constexpr MMRESULT MMIOERR_SHARINGVIOLATION = 269;
inline constexpr MMRESULT MMIOERR_NETWORKERROR = 270;
inline constexpr MMRESULT MMIOERR_TOOMANYOPENFILES = 271;
inline constexpr MMRESULT MMIOERR_INVALIDFILE = 272;

inline constexpr DWORD MMIO_READ = 0x0;
inline constexpr DWORD MMIO_WRITE = 0x1;
inline constexpr DWORD MMIO_READWRITE = 0x2;
inline constexpr DWORD MMIO_EXCLUSIVE = 0x10;  ///< without it, others may read and write too
inline constexpr DWORD MMIO_CREATE = 0x1000;   ///< an existing file is emptied

/// An open file. Resetting the handle closes it.
using HMMIO = std::unique_ptr<TStream>;

[[nodiscard]] MMRESULT mmioOpen(const WideString& fileName, DWORD flags, HMMIO& file);

/// A file in memory, for reading. The image is not copied, and must outlive the handle.
[[nodiscard]] HMMIO mmioOpen(ByteView image);

using FOURCC = DWORD;

/// A short text is padded with blanks.
[[nodiscard]] constexpr FOURCC mmioStringToFOURCC(std::string_view text) {
    FOURCC code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        code |= FOURCC{static_cast<Byte>(i < text.size() ? text[i] : ' ')} << 8 * i;
    }
    return code;
}

inline constexpr FOURCC FOURCC_RIFF = mmioStringToFOURCC("RIFF");

struct MMCKINFO {
    FOURCC ckid = 0;
    FOURCC fccType = 0;           ///< the form type of a "RIFF" chunk
    DWORD cksize = 0;             ///< as the file declares it, without the pad byte
    std::int64_t dataOffset = 0;  ///< of the byte after the size field
    bool dirty = false;           ///< mmioAscend is to write the size
};

/// Searches from the current position, within `parent` if there is one, for a chunk with the
/// `ckid` of `chunk`, and for "RIFF" with its `fccType` too. Fills in the rest of `chunk` and
/// leaves the file at its content.
[[nodiscard]] MMRESULT mmioDescend(TStream& file, MMCKINFO& chunk, const MMCKINFO* parent);

/// Writes the head of a chunk at the current position, and marks it dirty.
[[nodiscard]] MMRESULT mmioCreateChunk(TStream& file, MMCKINFO& chunk);

/// Goes to the end of a chunk. A dirty one ends at the current position: it gets its pad byte and
/// its size first.
[[nodiscard]] MMRESULT mmioAscend(TStream& file, MMCKINFO& chunk);

}  // namespace marvix
