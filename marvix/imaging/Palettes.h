#pragma once

// What gives a picture's pixels their colours.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/classes/Object.h>
#include <marvix/platform/drawing/Colors.h>

namespace marvix {

inline constexpr TRgb CWhiteRgb = 0xFFFFFF;
inline constexpr TRgb CBlackRgb = 0;

/// For applications that correct their pictures; the package itself applies no gamma.
extern double ScreenGamma;

// The palettes that a picture gets when it is given none.
extern const TMaxLogPalette* const pBlackWhitePalette;
extern const TMaxLogPalette* const pGray16Palette;
extern const TMaxLogPalette* const pGray256Palette;
extern const TMaxLogPalette* const pColor16Palette;
extern const TMaxLogPalette* const pColor256Palette;

// Each fills a palette with one of the above.
void SetBWPalette(TMaxLogPalette& palette);
void SetGray16Palette(TMaxLogPalette& palette);
void SetGray256Palette(TMaxLogPalette& palette);
void SetColor16Palette(TMaxLogPalette& palette);
void SetColor256Palette(TMaxLogPalette& palette);

/// Exchanges the first and third byte of each whole group of three.
void SwapRBOnScanLine(std::span<Byte> line);

/// Finds the entry of a palette that is nearest to a colour, and remembers its answers.
class TRgbToPaletteConverter : public TObject {
public:
    /// The palette must outlive the converter, and must not change.
    explicit TRgbToPaletteConverter(const TMaxLogPalette& palette) : FPalette(palette) {}

    /// Of equally near entries, the first.
    [[nodiscard]] WORD GetIndex(TRgb rgb);

private:
    struct Slot {
        TRgb rgb = 0;
        std::int16_t index = -1;
    };

    const TMaxLogPalette& FPalette;
    std::array<Slot, 1020> FCache;
};

}  // namespace marvix
