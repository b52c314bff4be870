#pragma once

// Bitmaps as bytes. A packed DIB is a header, a colour table and the pixels, in one block; a BMP
// file is a packed DIB behind a file header.

#include <marvix/platform/drawing/DibSection.h>

namespace marvix {

/// Both take 1, 4, 8, 16, 24 and 32 bits, with run-length coding or colour masks, in either order
/// of rows; 16 and 32 bits become 24. Null when the bytes are not a whole bitmap of these kinds.
[[nodiscard]] HBITMAP ReadPackedDib(ByteView block);
[[nodiscard]] HBITMAP ReadBmpFile(ByteView file);

[[nodiscard]] Bytes WriteBmpFile(const DibSection& bitmap);

}  // namespace marvix
