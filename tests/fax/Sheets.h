#pragma once

// Fax pages for tests, written and read by libtiff without any of our code.

#include <marvix/platform/base/Bytes.h>

#include <iosfwd>
#include <string>

namespace marvix::test {

struct Sheet {
    static constexpr int Width = 1728;

    bool fine = true;
    std::vector<Bytes> rows;  ///< a set bit is black

    bool operator==(const Sheet&) const = default;

    [[nodiscard]] Sheet LastRows(std::size_t count) const;
    /// Black for white and white for black.
    [[nodiscard]] Sheet Negative() const;
    [[nodiscard]] int BlackPixels() const;
};

using Sheets = std::vector<Sheet>;

std::ostream& operator<<(std::ostream& stream, const Sheet& sheet);

/// A barcode, whose two-dimensional code is runs of 0xFF, then lines of scribble and blank lines.
Sheet MakeSheet(unsigned seed, bool fine = true, int rows = 40);

/// Returns `path`.
std::string WriteSheets(const std::string& path, const Sheets& sheets);

/// Uncompressed, one bit per pixel with a colour map: `paper` (0xRRGGBB) for 0, `ink` for 1.
std::string WritePaletteSheets(const std::string& path, const Sheets& sheets, std::uint32_t paper,
                               std::uint32_t ink);

/// None when there is no such file.
Sheets ReadSheets(const std::string& path);

/// The T.4 code of a sheet, the first bit in the highest place, without an end-of-page sequence.
Bytes CodeOf(const Sheet& sheet, bool twoDimensional);

}  // namespace marvix::test
