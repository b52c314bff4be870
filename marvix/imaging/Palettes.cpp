#include <marvix/imaging/Palettes.h>

namespace marvix {
namespace {

constexpr void Add(TMaxLogPalette& palette, int red, int green, int blue) {
    palette.palPalEntry[palette.palNumEntries++] = {BYTE(red), BYTE(green), BYTE(blue)};
}

constexpr TMaxLogPalette SixteenColors() {
    TMaxLogPalette palette{PaletteVersion};
    for (int i = 0; i < 16; ++i) {
        const auto level = [i](int bit) { return (i & bit ? 170 : 0) + (i & 8 ? 85 : 0); };
        Add(palette, level(4), level(2), level(1));
    }
    palette.palPalEntry[6].peGreen = 85;  // brown in place of dark yellow
    return palette;
}

constexpr int Widen(int sixBits) {
    return sixBits << 2 | sixBits >> 4;
}

/// 24 hues from blue through red and green, out of five levels.
constexpr void AddHueCircle(TMaxLogPalette& palette, const std::array<int, 5>& levels) {
    // Each component rises, stays, falls and rests, a third of the circle after the one before.
    const auto level = [&](int hue) {
        hue %= 24;
        return Widen(levels[std::clamp(std::min(hue, 16 - hue), 0, 4)]);
    };
    for (int hue = 0; hue < 24; ++hue) Add(palette, level(hue), level(hue + 16), level(hue + 8));
}

/// The default palette of the VGA adapter.
constexpr TMaxLogPalette VgaColors() {
    constexpr std::array<int, 5> circles[] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    TMaxLogPalette palette = SixteenColors();
    for (const int grey : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63}) {
        Add(palette, Widen(grey), Widen(grey), Widen(grey));
    }
    for (const auto& levels : circles) AddHueCircle(palette, levels);
    palette.palNumEntries = 256;

    // Three entries are not the adapter's. Stored pictures have them so.
    palette.palPalEntry[30] = {227, 179, 179};
    palette.palPalEntry[85] = {223, 182, 235};
    palette.palPalEntry[96] = {182, 223, 182};
    return palette;
}

constexpr TMaxLogPalette BlackWhite = GreyPalette(2);
constexpr TMaxLogPalette Gray16 = GreyPalette(16);
constexpr TMaxLogPalette Gray256 = GreyPalette(256);
constexpr TMaxLogPalette Color16 = SixteenColors();
constexpr TMaxLogPalette Color256 = VgaColors();

}  // namespace

double ScreenGamma = 2.2;

const TMaxLogPalette* const pBlackWhitePalette = &BlackWhite;
const TMaxLogPalette* const pGray16Palette = &Gray16;
const TMaxLogPalette* const pGray256Palette = &Gray256;
const TMaxLogPalette* const pColor16Palette = &Color16;
const TMaxLogPalette* const pColor256Palette = &Color256;

void SetBWPalette(TMaxLogPalette& palette) {
    palette = BlackWhite;
}

void SetGray16Palette(TMaxLogPalette& palette) {
    palette = Gray16;
}

void SetGray256Palette(TMaxLogPalette& palette) {
    palette = Gray256;
}

void SetColor16Palette(TMaxLogPalette& palette) {
    palette = Color16;
}

void SetColor256Palette(TMaxLogPalette& palette) {
    palette = Color256;
}

void SwapRBOnScanLine(std::span<Byte> line) {
    for (std::size_t i = 0; i + 3 <= line.size(); i += 3) std::swap(line[i], line[i + 2]);
}

WORD TRgbToPaletteConverter::GetIndex(TRgb rgb) {
    Slot& slot = FCache[rgb % FCache.size()];
    if (slot.index < 0 || slot.rgb != rgb) {
        slot = {rgb, static_cast<std::int16_t>(GetNearestPaletteIndex(FPalette, rgb))};
    }
    return static_cast<WORD>(slot.index);
}

}  // namespace marvix
