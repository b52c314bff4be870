// TTIFFGraphic: writing a page.

#include <marvix/foundation/Errors.h>
#include <marvix/imaging/TiffTags.h>

namespace marvix {
namespace {

using enum TQXIColorCount;
using enum TQXITIFFCompression;

/// A JPEG strip is made of blocks of this height.
constexpr int JpegRowsPerStrip = 8;

struct IntField {
    int tag;
    int value;
};

// Sets the fields in the order of the list and stops at the first one that is refused.
bool SetFields(TiffFile* tif, std::initializer_list<IntField> fields) {
    return std::ranges::all_of(
        fields, [&](IntField field) { return TIFFSetIntField(tif, field.tag, field.value); });
}

bool SetCoding(TiffFile* tif, TQXITIFFCompression compression) {
    // MH and MR share COMPRESSION_CCITTFAX3, since the first match in Codings is the one written.
    // Only the 2-D bit of Group3Options tells them apart, so it is set for both, as 0 for MH.
    const int code = CompressionCode(compression);
    // Compression goes first because libtiff knows Group3Options only once the fax codec is in
    // place.
    if (code == 0 || !TIFFSetIntField(tif, TIFFTAG_COMPRESSION, code)) return false;
    const int options = compression == qxitcMR ? GROUP3OPT_2DENCODING : 0;
    return code != COMPRESSION_CCITTFAX3 || TIFFSetIntField(tif, TIFFTAG_GROUP3OPTIONS, options);
}

bool SetTextsAndPrivateTag(TiffFile* tif, const TTIFFGraphic& page) {
    for (const auto& [tag, member] : TextTags) {
        const WideString& text = page.*member;
        // An empty text leaves its tag out of the page.
        if (!text.empty() && !TIFFSetPWCharField(tif, tag, text.c_str())) return false;
    }
    return page.PrivateTagData.empty() ||
           TIFFSetByteArrayField(tif, PrivateTag, page.PrivateTagLength,
                                 page.PrivateTagData.data());
}

int PhotometricOf(const TTIFFGraphic& page) {
    const auto hasPalette = [&](const TMaxLogPalette* greys) {
        // Compares the colours alone, in order; palettes of different length are never equal.
        return std::ranges::equal(page.GetPalettePtr()->Entries(), greys->Entries(), {},
                                  &PALETTEENTRY::Rgb, &PALETTEENTRY::Rgb);
    };
    // An imported bitmap counts as grey whatever its colours, which only a colour map keeps.
    switch (page.ColorCount) {
        case qxiccBlackWhite:
            // NeedsInversion relies on this same choice, so the two must change together.
            return IsFaxCoding(page.Compression) ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
        case qxiccGray16:
            return hasPalette(pGray16Palette) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        case qxiccGray256:
            return hasPalette(pGray256Palette) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        case qxiccTrueColor: return PHOTOMETRIC_RGB;
        default: return PHOTOMETRIC_PALETTE;
    }
}

// The tables hold 256 entries, which the palette must not exceed; a shorter one leaves the rest
// black.
bool SetColorMap(TiffFile* tif, const TMaxLogPalette& palette) {
    std::array<WORD, 256> red{}, green{}, blue{};
    for (std::size_t i = 0; const PALETTEENTRY entry : palette.Entries()) {
        // Stretches 8 bits over the 16 of a colour map: 0 stays 0, 128 gives 32896 and 255 gives
        // 65535.
        red[i] = entry.peRed * 257;
        green[i] = entry.peGreen * 257;
        blue[i++] = entry.peBlue * 257;
    }
    return TIFFSetColorMap(tif, red.data(), green.data(), blue.data());
}

bool SetLayout(TiffFile* tif, const TTIFFGraphic& page) {
    const int photometric = PhotometricOf(page);
    const int samples = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    // Blurred indexes into a colour map are no picture.
    if (photometric == PHOTOMETRIC_PALETTE && page.Compression == qxitcJPEG) return false;
    // The depth is per sample: 24 / 3 = 8 for true colour, 4 / 1 = 4 for 16 colours. The colour
    // map comes last, because libtiff takes from BitsPerSample how many entries to read.
    return SetFields(tif, {{TIFFTAG_IMAGEWIDTH, page.Width},
                           {TIFFTAG_IMAGELENGTH, page.Height},
                           {TIFFTAG_ROWSPERSTRIP, page.RowsPerStrip},
                           {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG},
                           {TIFFTAG_FILLORDER, FILLORDER_MSB2LSB},
                           {TIFFTAG_BITSPERSAMPLE, GetBitDepth(page.ColorCount) / samples},
                           {TIFFTAG_SAMPLESPERPIXEL, samples},
                           {TIFFTAG_PHOTOMETRIC, photometric},
                           {TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH}}) &&
           TIFFSetFloatField(tif, TIFFTAG_XRESOLUTION, page.XDotsPerInch) &&
           TIFFSetFloatField(tif, TIFFTAG_YRESOLUTION, page.YDotsPerInch) &&
           (photometric != PHOTOMETRIC_PALETTE || SetColorMap(tif, *page.GetPalettePtr()));
}

bool SetPageNumber(TiffFile* tif, int pageNumber, int pageCount) {
    // The tag counts pages from 0. Page 2 of 5 gives 1 << 16 | 5 = 65541. The cast to WORD keeps a
    // large count out of the page number.
    const auto pair = static_cast<int>((DWORD(pageNumber) - 1) << 16 | WORD(pageCount));
    return SetFields(tif, {{TIFFTAG_PAGENUMBER, pair}, {TIFFTAG_SUBFILETYPE, FILETYPE_PAGE}});
}

/// Whether the bits of a black-and-white page mean the opposite in its file.
bool NeedsInversion(const TTIFFGraphic& page) {
    const auto brightness = [&](int index) {
        const PALETTEENTRY entry = page.GetPalettePtr()->palPalEntry[index];
        return entry.peRed + entry.peGreen + entry.peBlue;
    };
    // With black at 0 and white at 1 this is false, so a fax coding, where 0 means white, needs
    // the inversion and Packbits does not. Entries of equal brightness count as black at 0.
    const bool zeroIsWhite = brightness(0) > brightness(1);
    return page.ColorCount == qxiccBlackWhite && zeroIsWhite != IsFaxCoding(page.Compression);
}

bool WriteRows(TiffFile* tif, TTIFFGraphic& page) {
    const bool inverts = NeedsInversion(page);
    const bool swaps = page.ColorCount == qxiccTrueColor;
    Bytes line;
    for (int y = 0; y < page.GetHeight(); ++y) {
        const ByteView row = page.GetScanLine(y);
        // The changes below are made in a copy, so the picture in memory keeps its pixels. The
        // copy includes the row's padding, as Complement handles whole DWORDs only.
        line.assign(row.begin(), row.end());
        if (inverts) Complement(line);
        if (swaps) SwapRBOnScanLine(line);
        if (TIFFWriteScanline(tif, line.data(), y) != 1) return false;
    }
    return true;
}

}  // namespace

int TTIFFGraphic::cfWriteDibToTiffStream(TStream* stream, TTiffOpenMode mode, int pageNumber,
                                         int pageCount) {
    if (IsEmpty()) return errors::TiffWrite;
    // Must come before SetLayout, which writes this value to the file, and replaces whatever the
    // caller had set.
    if (Compression == qxitcJPEG) FRowsPerStrip = JpegRowsPerStrip;
    OpenTiff file(TIFFOpen(stream, mode));
    TiffFile* const tif = file.get();
    // Each step runs only if those before it succeeded. Until the last one the handle stays with
    // `file`, whose destructor abandons the page. TIFFClose frees the handle even when it fails,
    // hence the release.
    const bool isWritten = tif && SetCoding(tif, Compression) && SetLayout(tif, *this) &&
                           SetTextsAndPrivateTag(tif, *this) &&
                           SetPageNumber(tif, pageNumber, pageCount) && WriteRows(tif, *this) &&
                           TIFFClose(file.release());
    return isWritten ? 0 : errors::TiffWrite;
}

int TTIFFGraphic::cfSaveToStream(TStream* stream, int pageNumber, int pageCount) {
    // Past the limit of the property if need be: a fax is sent from this one strip.
    FRowsPerStrip = std::max(GetHeight(), 1);
    return cfWriteDibToTiffStream(stream, TTiffOpenMode::omWrite, pageNumber, pageCount);
}

void TTIFFGraphic::SaveToStream(TStream* stream) {
    LastError = cfSaveToStream(stream, 1, 1);
}

int TTIFFGraphic::AppendToStream(TStream* stream, int pageNumber, int pageCount) {
    // With Size and Position both 500 there is no file to add to, so one starts here. That path
    // sets RowsPerStrip to the height of the page, while appending keeps the value set by the
    // caller.
    if (!stream || stream->Size <= stream->Position)
        return cfSaveToStream(stream, pageNumber, pageCount);
    return cfWriteDibToTiffStream(stream, TTiffOpenMode::omAppend, pageNumber, pageCount);
}

}  // namespace marvix
