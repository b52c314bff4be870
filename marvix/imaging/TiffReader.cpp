// TTIFFGraphic: loading a page.

#include <marvix/foundation/Errors.h>
#include <marvix/imaging/TiffTags.h>

#include <limits>
#include <utility>

namespace marvix {
namespace {

using enum TQXIColorCount;

constexpr DWORD DefaultRowsPerStrip = 16;

/// Not for a page on its side: the library would mirror that one without turning it.
bool IsMirrored(TiffFile* tif) {
    const auto orientation = Field<WORD>(tif, TIFFTAG_ORIENTATION);
    return orientation > ORIENTATION_TOPLEFT && orientation < ORIENTATION_LEFTTOP;
}

/// Whether the tiles at the right edge reach beyond the page.
bool HasCutTiles(TiffFile* tif) {
    const DWORD tileWidth = Field<DWORD>(tif, TIFFTAG_TILEWIDTH).value_or(0);
    return tileWidth > 0 && Field<DWORD>(tif, TIFFTAG_IMAGEWIDTH).value_or(0) % tileWidth != 0;
}

/// How the samples of a page are stored, and what becomes of them.
struct Layout {
    Layout(TiffFile* tif, TQXITIFFCompression compression)
        : isFaxCoded(IsFaxCoding(compression)),
          isJpeg(compression == TQXITIFFCompression::qxitcJPEG),
          isTiled(TIFFIsTiled(tif) != 0),
          hasCutTiles(isTiled && HasCutTiles(tif)),
          isPlanar(Field<WORD>(tif, TIFFTAG_PLANARCONFIG) > PLANARCONFIG_CONTIG),
          isMirrored(IsMirrored(tif)),
          bits(Field<WORD>(tif, TIFFTAG_BITSPERSAMPLE).value_or(1)),
          samples(Field<WORD>(tif, TIFFTAG_SAMPLESPERPIXEL).value_or(1)),
          photometric(Field<WORD>(tif, TIFFTAG_PHOTOMETRIC)
                          .value_or(samples < 3 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB)) {
        // The codes of a fax name black and white themselves, whatever the tag claims.
        if (isFaxCoded && photometric == PHOTOMETRIC_MINISBLACK)
            photometric = PHOTOMETRIC_MINISWHITE;
    }

    /// The bits of a pixel in a scan line, with all that is deeper counted as 24.
    [[nodiscard]] int Depth() const {
        return bits > 8 ? 24 : std::min(bits * (isPlanar ? 1 : samples), 24);
    }

    [[nodiscard]] bool IsSupported() const {
        if (isFaxCoded && bits != 1) return false;
        if (bits < 8 && samples != 1) return false;
        if (photometric == PHOTOMETRIC_PALETTE && bits > 8) return false;
        // The library skips the overhang of such a tile as if each pixel were one byte.
        const bool isOneLevel = IsGrey() || photometric == PHOTOMETRIC_PALETTE;
        if (hasCutTiles && isOneLevel && Depth() > 8) return false;
        return PixelRoutinesOf(Depth()).Get != nullptr;
    }

    [[nodiscard]] bool IsGrey() const { return photometric <= PHOTOMETRIC_MINISBLACK; }

    [[nodiscard]] TQXIColorCount ColorCount() const {
        if (photometric == PHOTOMETRIC_PALETTE) return bits <= 4 ? qxiccColor16 : qxiccColor256;
        if (!IsGrey() || Depth() == 24) return qxiccTrueColor;
        return bits == 1 ? qxiccBlackWhite : bits == 4 ? qxiccGray16 : qxiccGray256;
    }

    /// Whether a decoded scan line can go straight into a row. The library converts all else.
    [[nodiscard]] bool MatchesRows() const {
        if (isJpeg || isTiled || isPlanar || isMirrored) return false;
        if (ColorCount() != qxiccTrueColor)
            return samples == 1 && bits == GetBitDepth(ColorCount());
        return photometric == PHOTOMETRIC_RGB && bits == 8 && (samples == 3 || samples == 4);
    }

    /// What the library converts has its whites right already. A JPEG page that calls zero white
    /// is nevertheless taken as the negative of that.
    [[nodiscard]] bool NeedsInversion() const {
        return photometric == PHOTOMETRIC_MINISWHITE && (MatchesRows() || isJpeg);
    }

    bool isFaxCoded;
    bool isJpeg;
    bool isTiled;
    bool hasCutTiles;
    bool isPlanar;
    bool isMirrored;
    int bits;
    int samples;
    int photometric;
};

std::optional<TMaxLogPalette> ReadColorMap(TiffFile* tif) {
    const auto bits = Field<WORD>(tif, TIFFTAG_BITSPERSAMPLE);
    std::array<const WORD*, 3> map{};
    if (!bits || bits > 8 || !TIFFGetField3(tif, TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]))
        return std::nullopt;

    // Some writers store levels of 8 bits where 16 belong.
    const int count = 1 << *bits;
    const bool isWide = std::ranges::any_of(
        map, [&](const WORD* levels) { return *std::max_element(levels, levels + count) > 255; });
    const auto level = [&](WORD value) { return Byte(isWide ? value * 255 / 65535 : value); };

    TMaxLogPalette palette{PaletteVersion, WORD(count)};
    for (int i = 0; i < count; ++i) {
        palette.palPalEntry[i] = {level(map[0][i]), level(map[1][i]), level(map[2][i])};
    }
    return palette;
}

DWORD RowsPerStripOf(TiffFile* tif, DWORD whenAbsent) {
    return Field<DWORD>(tif, TIFFTAG_ROWSPERSTRIP).value_or(whenAbsent);
}

int Saturated(DWORD value) {
    return static_cast<int>(std::min<DWORD>(value, std::numeric_limits<int>::max()));
}

/// Of three or four bytes per pixel, red, green and blue are taken. Anything less is copied.
void CopyLine(ByteView line, int bytesPerPixel, std::span<Byte> row) {
    if (bytesPerPixel < 3) {
        std::ranges::copy(line, row.begin());
        return;
    }
    auto to = row.begin();
    for (auto pixel = line.begin(); pixel != line.end(); pixel += bytesPerPixel) {
        to = std::reverse_copy(pixel, pixel + 3, to);
    }
}

/// Zeroed memory for decoding into; null when there is none or the size is not reasonable.
template <class T>
CHandle<T, std::free> Scratch(std::int64_t count) {
    if (count < 1 || count * sizeof(T) > MaxBitmapBytes) return nullptr;
    return CHandle<T, std::free>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

}  // namespace

int TTIFFGraphic::LoadPageFromStream(TStream* stream, int page) {
    const ScopedValue keep(KeepTags, true);
    const OpenTiff file(TIFFOpen(stream, TTiffOpenMode::omRead));
    TiffFile* const tif = file.get();
    if (!tif) return errors::TiffRead;
    if (page < 1 || !std::in_range<WORD>(page - 1) || !TIFFSetDirectory(tif, WORD(page - 1))) {
        return errors::FileOpen;
    }

    for (const auto& [tag, text] : TextTags) this->*text = TIFFGetTextField(tif, tag);
    PrivateTagData = ReadPrivateTag(tif);
    return ReadPicture(tif);
}

int TTIFFGraphic::ReadPicture(TiffFile* tif) {
    const auto width = Field<DWORD>(tif, TIFFTAG_IMAGEWIDTH);
    const auto height = Field<DWORD>(tif, TIFFTAG_IMAGELENGTH);
    const auto xDpi = DotsPerInch(tif, TIFFTAG_XRESOLUTION);
    const auto yDpi = DotsPerInch(tif, TIFFTAG_YRESOLUTION);
    if (!width || !height || !xDpi || !yDpi) return errors::TiffRead;
    if (!TIFFHasField(tif, TIFFTAG_COMPRESSION)) return errors::TiffRead;

    const auto compression = ReadCompression(tif);
    if (!compression) return errors::BadTiff;
    const Layout layout(tif, *compression);
    if (!layout.IsSupported()) return errors::BadTiff;
    // The library passes off a page that has lost its colour map as grey.
    const bool needsColorMap = layout.photometric == PHOTOMETRIC_PALETTE ||
                               TIFFGetStoredField(tif, TIFFTAG_PHOTOMETRIC) == PHOTOMETRIC_PALETTE;
    const auto palette = needsColorMap ? ReadColorMap(tif) : std::nullopt;
    if (needsColorMap && !palette) return errors::TiffRead;
    // Damaged lines are forgiven below, so data that are not there at all must be noticed here.
    if (layout.isFaxCoded && !TIFFIsComplete(tif)) return errors::TiffRead;

    NewImage(Saturated(*width), Saturated(*height), layout.ColorCount(),
             palette ? &*palette : nullptr, *xDpi, *yDpi);
    if (LastError != 0) return LastError;
    Compression = *compression;
    RowsPerStrip = Saturated(RowsPerStripOf(tif, DefaultRowsPerStrip));

    TIFFSetIntField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    const int error = !layout.MatchesRows() ? cfReadRGBAImage(tif, layout.isFaxCoded)
                      : layout.isFaxCoded   ? cfReadScanLines(tif)
                                            : cfReadStrips(tif, layout.samples);
    if (error == 0 && layout.NeedsInversion()) Complement(FBitmap->Bits());
    return error;
}

int TTIFFGraphic::cfReadScanLines(TiffFile* tif) {
    bool hasLines = false;
    for (int y = 0; y < GetHeight(); ++y) {
        if (TIFFReadScanline(tif, GetScanLine(y).data(), y) > 0) hasLines = true;
    }
    return hasLines ? 0 : errors::TiffRead;
}

int TTIFFGraphic::cfReadRGBAImage(TiffFile* tif, bool tolerant) {
    const int width = Width;
    const int height = Height;
    const auto raster = Scratch<DWORD>(std::int64_t{width} * height);
    if (!raster) return errors::OutOfMemory;
    if (!TIFFReadRGBAImage(tif, width, height, raster.get(), !tolerant)) return errors::TiffRead;

    const DWORD* pixel = raster.get();
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) SetRGB(x, y, ColorToRgb(static_cast<TColor>(*pixel++)));
    }
    return 0;
}

int TTIFFGraphic::cfReadStrips(TiffFile* tif, int bytesPerPixel) {
    const int height = Height;
    const int stripRows = std::clamp(Saturated(RowsPerStripOf(tif, height)), 1, height);
    const int lineSize = TIFFScanlineSize(tif);
    const auto strip = Scratch<Byte>(TIFFStripSize(tif));
    if (!strip) return errors::OutOfMemory;

    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        const int size = rows * lineSize;
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), strip.get(), size) != size) {
            return errors::Failed;
        }
        for (int i = 0; i < rows; ++i) {
            CopyLine({strip.get() + i * lineSize, std::size_t(lineSize)}, bytesPerPixel,
                     GetScanLine(top + i));
        }
    }
    return 0;
}

}  // namespace marvix
