#pragma once

// What reading, writing and validating a page know of its tags in common.

#include <marvix/imaging/UnitQXTiff.h>
#include <marvix/platform/base/Scope.h>

#include <tiff.h>

#include <optional>

namespace marvix {

/// Release it to TIFFClose to keep a page that was written.
using OpenTiff = CHandle<TiffFile, TIFFAbandon>;

struct TextTag {
    int tag;
    WideString TTIFFGraphic::*text;
};

/// In the order of ReadTiffTAG's selectors.
inline constexpr TextTag TextTags[] = {
    {TIFFTAG_SOFTWARE, &TTIFFGraphic::Software},
    {TIFFTAG_ARTIST, &TTIFFGraphic::Artist},
    {TIFFTAG_DOCUMENTNAME, &TTIFFGraphic::DocumentName},
    {TIFFTAG_PAGENAME, &TTIFFGraphic::PageName},
    {TIFFTAG_IMAGEDESCRIPTION, &TTIFFGraphic::ImageDescription},
};

/// `T` is the type in which the library keeps the tag.
template <class T>
[[nodiscard]] std::optional<T> Field(TiffFile* tif, int tag) {
    T value{};
    return TIFFGetField(tif, tag, &value) ? std::optional(value) : std::nullopt;
}

/// XResolution or YResolution, whatever their unit. An absurd one gives 0.
[[nodiscard]] std::optional<int> DotsPerInch(TiffFile* tif, int tag);

[[nodiscard]] Bytes ReadPrivateTag(TiffFile* tif);

/// The coding of the current page; none for one that is not supported.
[[nodiscard]] std::optional<TQXITIFFCompression> ReadCompression(TiffFile* tif);

/// The value of the Compression tag; 0 for what is no coding.
[[nodiscard]] int CompressionCode(TQXITIFFCompression compression);

[[nodiscard]] bool IsFaxCoding(TQXITIFFCompression compression);

/// Inverts rows of a bitmap.
void Complement(std::span<Byte> bytes);

}  // namespace marvix
