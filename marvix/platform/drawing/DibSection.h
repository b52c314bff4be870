#pragma once

// Pixels in memory. Every bitmap of the drawing layer is one of these; none needs a screen.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/drawing/Colors.h>

#include <cstdlib>

namespace marvix {

/// The resolution that fonts are sized for, and that a picture has when it is given none.
inline constexpr int ScreenDotsPerInch = 96;

/// No bitmap is larger, so a size taken from a file cannot exhaust the memory.
inline constexpr int MaxBitmapSide = 1 << 20;
inline constexpr int MaxBitmapBytes = 512 << 20;

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    std::array<RGBQUAD, 256> bmiColors{};
};

/// Rows are padded to whole 32-bit words.
constexpr std::int64_t DibRowSize(std::int64_t width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

/// How the pixels of one depth lie in a row. A value is a palette index, or with 24 bits a TRgb.
/// The leftmost pixel of a byte is in its highest bits; three bytes hold blue, green and red.
struct PixelRoutines {
    int (*Get)(const Byte* row, int x);
    void (*Set)(Byte* row, int x, int value);
};

/// For 1, 4, 8 or 24 bits.
[[nodiscard]] PixelRoutines PixelRoutinesOf(int bitCount);

class DibSection;

/// A bitmap lives for as long as somebody holds a handle of it.
using HBITMAP = std::shared_ptr<DibSection>;

/// A device-independent bitmap of 1, 4, 8 or 24 bits per pixel, stored bottom row first.
class DibSection {
public:
    /// All pixels are zero. 24 bits need no palette. Null on failure: ERROR_INVALID_PARAMETER for
    /// another depth or a side below 1, ERROR_NOT_ENOUGH_MEMORY when it is too large.
    [[nodiscard]] static HBITMAP Create(int width, int height, int bitCount = 24,
                                        const TMaxLogPalette& palette = {},
                                        SystemError* error = nullptr);

    /// A copy with pixels of its own; null when there is no memory for it.
    [[nodiscard]] HBITMAP Clone() const;

    [[nodiscard]] int Width() const { return FHeader.biWidth; }
    [[nodiscard]] int Height() const { return FHeader.biHeight; }
    [[nodiscard]] int BitCount() const { return FHeader.biBitCount; }
    [[nodiscard]] int RowSize() const { return static_cast<int>(DibRowSize(Width(), BitCount())); }
    [[nodiscard]] const BITMAPINFOHEADER& Header() const { return FHeader; }
    [[nodiscard]] const TMaxLogPalette& Palette() const { return FPalette; }

    /// The header with the palette as its colour table.
    [[nodiscard]] BITMAPINFO Info() const;

    void SetPelsPerMeter(LONG x, LONG y);

    [[nodiscard]] std::span<Byte> Bits() { return {FBits.get(), FHeader.biSizeImage}; }
    [[nodiscard]] ByteView Bits() const { return {FBits.get(), FHeader.biSizeImage}; }

    /// Row 0 is the top one. Empty for a row that the bitmap does not have.
    [[nodiscard]] std::span<Byte> Row(int y);
    [[nodiscard]] ByteView Row(int y) const { return const_cast<DibSection*>(this)->Row(y); }

    /// The value of a pixel (see PixelRoutines). Outside the bitmap it reads 0 and is not written.
    [[nodiscard]] int Pixel(int x, int y) const;
    void SetPixel(int x, int y, int value);

    /// Between values and colours. A palette gives its nearest entry.
    [[nodiscard]] int ValueOf(TRgb rgb) const;
    [[nodiscard]] TRgb RgbOf(int value) const;

private:
    DibSection() = default;
    [[nodiscard]] bool Contains(int x, int y) const;

    BITMAPINFOHEADER FHeader;
    TMaxLogPalette FPalette;
    PixelRoutines FRoutines{};
    std::unique_ptr<Byte, decltype(&std::free)> FBits{nullptr, &std::free};
};

}  // namespace marvix
