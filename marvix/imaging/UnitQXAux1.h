#pragma once

// libtiff on a TStream, with a typed call for each use of its variadic ones. Unless said otherwise
// a call returns what the library does. The library's reports are discarded, and nothing here
// changes its process-wide settings, so an application may use it as well.

#include <marvix/platform/classes/Streams.h>

#include <optional>

namespace marvix {

enum class TTiffOpenMode : Byte { omRead, omWrite, omAppend };

/// A tag of opaque bytes that a page carries along.
inline constexpr int PrivateTag = 65328;

struct TiffFile;

/// The TIFF begins at the stream's position. The stream stays the caller's, and must outlive the
/// handle. Null on failure.
[[nodiscard]] TiffFile* TIFFOpen(TStream* stream, TTiffOpenMode mode);

/// Frees the handle. After reading, the stream stands where it stood. After writing, the page is
/// finished and the stream stands at its end; false when that fails, and then the stream holds
/// what it held before. A null handle gives false.
bool TIFFClose(TiffFile* tif);

/// Frees the handle and gives up the page being written, like a TIFFClose that fails.
void TIFFAbandon(TiffFile* tif);

int TIFFGetField(TiffFile* tif, int tag, void* value);

/// The three tables of the colour map; or the 32-bit count and the bytes of the private tag, which
/// stay valid until the next call with this handle.
int TIFFGetField3(TiffFile* tif, int tag, void* v1, void* v2, void* v3);

/// A text tag of type ASCII, or of type BYTE in UTF-16LE. Empty when the page has none.
[[nodiscard]] WideString TIFFGetTextField(TiffFile* tif, int tag);

/// Whether the page's directory has an entry for the tag. The library makes up some that it lacks.
[[nodiscard]] bool TIFFHasField(TiffFile* tif, int tag);

/// A tag of one SHORT as the directory has it. The library changes some that do not suit it.
[[nodiscard]] std::optional<int> TIFFGetStoredField(TiffFile* tif, int tag);

/// PageNumber is given as (page << 16) + count.
int TIFFSetIntField(TiffFile* tif, int tag, int value);
int TIFFSetFloatField(TiffFile* tif, int tag, float value);
int TIFFSetPCharField(TiffFile* tif, int tag, const char* value);
/// The tag is written with type BYTE: the text in UTF-16LE, with its zero. This needs a stream
/// that can be read as well.
int TIFFSetPWCharField(TiffFile* tif, int tag, const char16_t* value);
int TIFFSetByteArrayField(TiffFile* tif, int tag, int count, const void* data);
int TIFFSetColorMap(TiffFile* tif, const WORD* red, const WORD* green, const WORD* blue);

/// 0 for a size that an int cannot hold.
[[nodiscard]] int TIFFScanlineSize(TiffFile* tif);
[[nodiscard]] int TIFFStripSize(TiffFile* tif);

[[nodiscard]] int TIFFComputeStrip(TiffFile* tif, DWORD row, WORD sample);
[[nodiscard]] int TIFFIsTiled(TiffFile* tif);

/// Whether all of the page's strips or tiles lie inside the stream.
[[nodiscard]] bool TIFFIsComplete(TiffFile* tif);

int TIFFReadEncodedStrip(TiffFile* tif, int strip, void* buffer, int size);
int TIFFReadScanline(TiffFile* tif, void* buffer, int row);
int TIFFWriteScanline(TiffFile* tif, void* buffer, int row);

/// Pixels of 0xAABBGGRR, bottom row first.
int TIFFReadRGBAImage(TiffFile* tif, int width, int height, DWORD* raster, int stopOnError);

int TIFFSetDirectory(TiffFile* tif, WORD directory);
int TIFFReadDirectory(TiffFile* tif);

/// 0, or errors::Failed when not even the first directory can be read.
[[nodiscard]] int TiffImageCount(TiffFile* tif, int& count);

}  // namespace marvix
