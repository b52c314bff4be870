/*
 * Makes reproducible pages, writes them as TIFF through libtiff and reads them back in one form,
 * so that pages from different sources can be compared with ==. In memory a set bit is black
 * whatever the file says. Writing goes through SetLayout() and WriteRows() for each page, and
 * reading through Read() for each directory. CodeOf() combines both to obtain the bare fax code of
 * a page.
 */
#include <marvix/platform/base/Scope.h>

#include <tests/fax/Sheets.h>
#include <tests/support/Files.h>

#include <tiffio.h>

#include <array>
#include <bit>
#include <ostream>
#include <random>
#include <stdexcept>

namespace marvix::test {
namespace {

using Tiff = CHandle<TIFF, TIFFClose>;

Tiff Open(const std::string& path, const char* mode) {
    // This setting belongs to libtiff as a whole and silences its warnings for the entire process.
    TIFFSetWarningHandler(nullptr);
    Tiff tiff(TIFFOpen(path.c_str(), mode));
    if (!tiff) throw std::runtime_error("libtiff cannot open " + path);
    return tiff;
}

void SetLayout(TIFF* tiff, const Sheet& sheet, int photometric) {
    const auto height = static_cast<std::uint32_t>(sheet.rows.size());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Sheet::Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    // Puts the whole page into a single strip. CodeOf() depends on it, as it fetches strip 0 only.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 200.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, sheet.fine ? 200.0 : 100.0);
}

// Takes a copy because libtiff wants a buffer that it may write to.
void WriteRows(TIFF* tiff, Sheet sheet) {
    for (std::uint32_t y = 0; y < sheet.rows.size(); ++y) {
        TIFFWriteScanline(tiff, sheet.rows[y].data(), y, 0);
    }
    // Completes this page, so that the next one starts a new directory with its own tags.
    TIFFWriteDirectory(tiff);
}

void Write(TIFF* tiff, const Sheet& sheet, bool twoDimensional, int faxMode) {
    SetLayout(tiff, sheet, PHOTOMETRIC_MINISWHITE);
    // The two fax tags below belong to the codec, so libtiff knows them only once the compression
    // has been chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, twoDimensional ? GROUP3OPT_2DENCODING : 0);
    TIFFSetField(tiff, TIFFTAG_FAXMODE, faxMode);
    WriteRows(tiff, sheet);
}

Sheet Read(TIFF* tiff) {
    std::uint32_t height = 0;
    std::uint16_t photometric = 0;
    float resolution = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolution);

    // The limit lies midway between the 100 and 200 that SetLayout() writes, so 98 counts as
    // normal and 196 as fine.
    Sheet sheet{resolution > 150, std::vector(height, Bytes(TIFFScanlineSize(tiff)))};
    for (std::uint32_t y = 0; y < height; ++y) {
        TIFFReadScanline(tiff, sheet.rows[y].data(), y, 0);
        // In the other kinds of picture a set bit is taken as white, so their rows are inverted to
        // make it black.
        if (photometric == PHOTOMETRIC_MINISWHITE) continue;
        for (Byte& pixels : sheet.rows[y]) pixels = ~pixels;
    }
    return sheet;
}

}  // namespace

Sheet Sheet::LastRows(std::size_t count) const {
    // Limits the count to the rows there are: asking for 60 of 40 returns all 40 instead of
    // reaching before the first.
    return {fine, {rows.end() - std::min(count, rows.size()), rows.end()}};
}

Sheet Sheet::Negative() const {
    Sheet negative = *this;
    for (Bytes& row : negative.rows) {
        for (Byte& pixels : row) pixels = ~pixels;
    }
    return negative;
}

int Sheet::BlackPixels() const {
    int count = 0;
    for (const Bytes& row : rows) {
        for (const Byte pixels : row) count += std::popcount(pixels);
    }
    return count;
}

// GoogleTest uses this when a comparison fails, which keeps the report to a line per sheet instead
// of a dump of its bytes.
std::ostream& operator<<(std::ostream& stream, const Sheet& sheet) {
    return stream << sheet.rows.size() << (sheet.fine ? " fine" : " normal") << " rows with "
                  << sheet.BlackPixels() << " black pixels";
}

Sheet MakeSheet(unsigned seed, bool fine, int rows) {
    // The standard fixes the output of this generator, so a seed gives the same sheet everywhere.
    std::mt19937 chance(seed);
    Sheet sheet{fine, std::vector(rows, Bytes(Sheet::Width / 8))};
    for (int y = 0; y < rows; ++y) {
        Bytes& row = sheet.rows[y];
        if (y < 4) {
            // Bytes 20 to 59 alternate four white and four black pixels, alike in each of the
            // first four rows.
            std::fill_n(row.begin() + 20, 40, 0x0F);
        } else if (y % 8 != 5) {
            // Sets up to eight of the 216 bytes at random. Rows 5, 13, 21 and so on are skipped
            // and stay blank.
            for (int blot = 0; blot < 8; ++blot) row[chance() % row.size()] = chance();
        }
    }
    return sheet;
}

std::string WriteSheets(const std::string& path, const Sheets& sheets) {
    const Tiff tiff = Open(path, "w");
    // With the end-of-page sequence, without which efax reads on into the next page.
    for (const Sheet& sheet : sheets) Write(tiff.get(), sheet, false, FAXMODE_CLASSIC);
    return path;
}

std::string WritePaletteSheets(const std::string& path, const Sheets& sheets, std::uint32_t paper,
                               std::uint32_t ink) {
    const auto levels = [&](int shift) {
        // Colour maps hold 16 bits per level, and multiplying by 257 repeats the byte: 0xE0
        // becomes 0xE0E0. Entry 0 is the paper and entry 1 the ink.
        return std::array<std::uint16_t, 2>{std::uint16_t((paper >> shift & 0xFF) * 257),
                                            std::uint16_t((ink >> shift & 0xFF) * 257)};
    };
    auto red = levels(16), green = levels(8), blue = levels(0);
    const Tiff tiff = Open(path, "w");
    for (const Sheet& sheet : sheets) {
        SetLayout(tiff.get(), sheet, PHOTOMETRIC_PALETTE);
        TIFFSetField(tiff.get(), TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        WriteRows(tiff.get(), sheet);
    }
    return path;
}

Sheets ReadSheets(const std::string& path) {
    if (!Exists(path)) return {};
    const Tiff tiff = Open(path, "r");
    Sheets sheets;
    // Opening the file has already selected its first directory, so it is read before moving on.
    do {
        sheets.push_back(Read(tiff.get()));
    } while (TIFFReadDirectory(tiff.get()));
    return sheets;
}

Bytes CodeOf(const Sheet& sheet, bool twoDimensional) {
    const ScratchFolder folder;
    // The temporary handle closes the file at the end of this statement, so the page is complete
    // before it is opened again.
    Write(Open(folder / "page.tif", "w").get(), sheet, twoDimensional, FAXMODE_NORTC);
    const Tiff tiff = Open(folder / "page.tif", "r");
    Bytes code(TIFFRawStripSize(tiff.get(), 0));
    // Fetches the strip as it is stored, without decoding it.
    TIFFReadRawStrip(tiff.get(), 0, code.data(), static_cast<tmsize_t>(code.size()));
    return code;
}

}  // namespace marvix::test
