#include <marvix/platform/drawing/DibSection.h>

namespace marvix {
namespace {

constexpr PixelRoutines OneBit{[](const Byte* row, int x) { return row[x / 8] >> (7 - x % 8) & 1; },
                               [](Byte* row, int x, int value) {
                                   const int bit = 0x80 >> x % 8;
                                   row[x / 8] =
                                       Byte(value > 0 ? row[x / 8] | bit : row[x / 8] & ~bit);
                               }};

constexpr PixelRoutines FourBits{
    [](const Byte* row, int x) { return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4; },
    [](Byte* row, int x, int value) {
        const int shift = x % 2 ? 0 : 4;
        row[x / 2] = Byte((row[x / 2] & ~(0x0F << shift)) | (value & 0x0F) << shift);
    }};

constexpr PixelRoutines EightBits{[](const Byte* row, int x) -> int { return row[x]; },
                                  [](Byte* row, int x, int value) { row[x] = Byte(value); }};

constexpr PixelRoutines ThreeBytes{
    [](const Byte* row, int x) { return int(MakeRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x])); },
    [](Byte* row, int x, int value) {
        for (int i = 0; i < 3; ++i) row[3 * x + i] = Byte(value >> 8 * i);
    }};

HBITMAP Fail(SystemError* error, SystemError reason) {
    if (error) *error = reason;
    return nullptr;
}

}  // namespace

PixelRoutines PixelRoutinesOf(int bitCount) {
    switch (bitCount) {
        case 1: return OneBit;
        case 4: return FourBits;
        case 8: return EightBits;
        case 24: return ThreeBytes;
        default: return {};
    }
}

HBITMAP DibSection::Create(int width, int height, int bitCount, const TMaxLogPalette& palette,
                           SystemError* error) {
    const PixelRoutines routines = PixelRoutinesOf(bitCount);
    if (!routines.Get || width < 1 || height < 1) return Fail(error, ERROR_INVALID_PARAMETER);
    if (std::max(width, height) > MaxBitmapSide) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
    const std::int64_t size = DibRowSize(width, bitCount) * height;
    if (size > MaxBitmapBytes) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);

    HBITMAP bitmap(new DibSection);
    // Unlike a vector, this leaves large blocks untouched until they are drawn on.
    bitmap->FBits.reset(static_cast<Byte*>(std::calloc(size, 1)));
    if (!bitmap->FBits) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);

    if (bitCount <= 8) {
        const int count = std::min<int>(palette.palNumEntries, 1 << bitCount);
        bitmap->FPalette = {PaletteVersion, WORD(count)};
        std::copy_n(palette.palPalEntry.begin(), count, bitmap->FPalette.palPalEntry.begin());
    }
    bitmap->FRoutines = routines;
    bitmap->FHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                       .biWidth = width,
                       .biHeight = height,
                       .biPlanes = 1,
                       .biBitCount = WORD(bitCount),
                       .biSizeImage = DWORD(size),
                       .biClrUsed = bitmap->FPalette.palNumEntries};
    return bitmap;
}

HBITMAP DibSection::Clone() const {
    HBITMAP copy = Create(Width(), Height(), BitCount(), FPalette);
    if (!copy) return nullptr;
    copy->FHeader = FHeader;
    std::ranges::copy(Bits(), copy->FBits.get());
    return copy;
}

BITMAPINFO DibSection::Info() const {
    BITMAPINFO info{FHeader};
    std::ranges::transform(FPalette.Entries(), info.bmiColors.begin(), [](PALETTEENTRY entry) {
        return RGBQUAD{entry.peBlue, entry.peGreen, entry.peRed};
    });
    return info;
}

void DibSection::SetPelsPerMeter(LONG x, LONG y) {
    FHeader.biXPelsPerMeter = x;
    FHeader.biYPelsPerMeter = y;
}

std::span<Byte> DibSection::Row(int y) {
    if (!Contains(0, y)) return {};
    return Bits().subspan(std::size_t(Height() - 1 - y) * RowSize(), RowSize());
}

bool DibSection::Contains(int x, int y) const {
    return x >= 0 && x < Width() && y >= 0 && y < Height();
}

int DibSection::Pixel(int x, int y) const {
    return Contains(x, y) ? FRoutines.Get(Row(y).data(), x) : 0;
}

void DibSection::SetPixel(int x, int y, int value) {
    if (Contains(x, y)) FRoutines.Set(Row(y).data(), x, value);
}

int DibSection::ValueOf(TRgb rgb) const {
    return BitCount() == 24 ? int(rgb & 0xFFFFFF) : GetNearestPaletteIndex(FPalette, rgb);
}

TRgb DibSection::RgbOf(int value) const {
    return BitCount() == 24 ? TRgb(value) : FPalette.palPalEntry[Byte(value)].Rgb();
}

}  // namespace marvix
