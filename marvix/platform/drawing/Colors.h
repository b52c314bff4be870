#pragma once

#include <marvix/platform/base/System.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

namespace marvix {

/// The colour of a pen, a brush or a font: 0x00BBGGRR.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clWhite = 0xFFFFFF;

/// The colour of a pixel: 0x00RRGGBB.
using TRgb = std::uint32_t;

constexpr TRgb MakeRgb(BYTE red, BYTE green, BYTE blue) {
    return TRgb{red} << 16 | TRgb{green} << 8 | blue;
}

constexpr TRgb ColorToRgb(TColor color) {
    return MakeRgb(BYTE(color), BYTE(color >> 8), BYTE(color >> 16));
}

constexpr TColor RgbToColor(TRgb rgb) {
    return static_cast<TColor>(ColorToRgb(static_cast<TColor>(rgb)));
}

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;

    [[nodiscard]] constexpr TRgb Rgb() const { return MakeRgb(peRed, peGreen, peBlue); }
    bool operator==(const PALETTEENTRY&) const = default;
};

inline constexpr WORD PaletteVersion = 0x300;

struct TMaxLogPalette {
    WORD palVersion = 0;
    WORD palNumEntries = 0;
    std::array<PALETTEENTRY, 256> palPalEntry{};

    /// The entries that are in use.
    [[nodiscard]] constexpr std::span<const PALETTEENTRY> Entries() const {
        return {palPalEntry.data(), std::min<std::size_t>(palNumEntries, palPalEntry.size())};
    }
    bool operator==(const TMaxLogPalette&) const = default;
};

using HPALETTE = std::shared_ptr<const TMaxLogPalette>;

/// From black to white in even steps; `count` is 2, 16 or 256.
constexpr TMaxLogPalette GreyPalette(int count) {
    TMaxLogPalette palette{PaletteVersion, static_cast<WORD>(count)};
    for (int i = 0; i < count; ++i) {
        const auto grey = static_cast<BYTE>(i * 255 / (count - 1));
        palette.palPalEntry[i] = {grey, grey, grey};
    }
    return palette;
}

/// The entry that lies closest to a colour; of equally close ones the first. 0 without entries.
[[nodiscard]] int GetNearestPaletteIndex(const TMaxLogPalette& palette, TRgb rgb);

}  // namespace marvix
