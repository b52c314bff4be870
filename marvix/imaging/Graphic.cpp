// TQXGraphic: the picture, its pixels and its resolution.

#include <marvix/foundation/Errors.h>
#include <marvix/imaging/Resolution.h>
#include <marvix/imaging/UnitQXGraphic.h>

#include <utility>

namespace marvix {
namespace {

struct Depth {
    int bits;
    const TMaxLogPalette* const* standardPalette;
};

// In the order of TQXIColorCount.
constexpr Depth Depths[] = {
    {1, &pBlackWhitePalette}, {4, &pGray16Palette},   {8, &pGray256Palette},
    {4, &pColor16Palette},    {8, &pColor256Palette}, {24, nullptr},
};

TMaxLogPalette StandardPalette(TQXIColorCount colorCount) {
    const auto* palette = Depths[static_cast<Byte>(colorCount)].standardPalette;
    return palette ? **palette : TMaxLogPalette{};
}

WORD DpiOrScreens(int dpi) {
    return static_cast<WORD>(dpi > 0 && std::in_range<WORD>(dpi) ? dpi : ScreenDotsPerInch);
}

std::unique_ptr<TGraphic> NewGraphic() {
    return std::make_unique<TQXGraphic>();
}

}  // namespace

int GetBitDepth(TQXIColorCount colorCount) {
    const auto index = static_cast<Byte>(colorCount);
    return index < std::size(Depths) ? Depths[index].bits : 0;
}

std::unique_ptr<TGraphic> TQXGraphic::NewInstance() const {
    return NewGraphic();
}

void TQXGraphic::NewImage(int width, int height, TQXIColorCount colorCount,
                          const TMaxLogPalette* palette, int xDpi, int yDpi) {
    const int bits = GetBitDepth(colorCount);
    // A copy, because the palette may be the one that Clear releases.
    const TMaxLogPalette colors = palette ? *palette
                                  : bits  ? StandardPalette(colorCount)
                                          : TMaxLogPalette{};
    Clear();
    LastError = bits ? 0 : errors::Failed;
    if (LastError != 0) return;
    HBITMAP bitmap = DibSection::Create(width, height, bits, colors, &LastError);
    if (!bitmap) return gfWindowsErrorTreat(LastError);

    FColorCount = colorCount;
    Select(std::move(bitmap));
    XDotsPerInch = DpiOrScreens(xDpi);
    YDotsPerInch = DpiOrScreens(yDpi);
}

void TQXGraphic::Select(HBITMAP bitmap) {
    FBitmap = std::move(bitmap);
    FLogPalette = FBitmap->Palette();
    if (FColorCount != TQXIColorCount::qxiccTrueColor) {
        FConverter = std::make_unique<TRgbToPaletteConverter>(FLogPalette);
    }
    FCanvas = std::make_unique<TCanvas>(CreateCompatibleDC(FBitmap));
}

void TQXGraphic::Clear() {
    FCanvas.reset();
    FConverter.reset();
    FPaletteHandle.reset();
    FBitmap.reset();
}

void TQXGraphic::Draw(TCanvas* canvas, const TRect& rect) {
    if (const HBITMAP bitmap = FBitmap; bitmap && canvas) canvas->StretchDIBits(rect, *bitmap);
    Raise(OnAfterDraw, this);
}

int TQXGraphic::PictureResize(int newWidth, int newHeight, bool stretch) {
    const HBITMAP old = FBitmap;
    NewImage(newWidth, newHeight, FColorCount, old ? &old->Palette() : nullptr, XDotsPerInch,
             YDotsPerInch);
    if (LastError != 0) {
        if (old) Select(old);
        return LastError;
    }

    const TRect whole{0, 0, newWidth, newHeight};
    if (!stretch) FCanvas->FillRect(whole);
    if (old)
        FCanvas->StretchDIBits(stretch ? whole : TRect{0, 0, old->Width(), old->Height()}, *old);
    return 0;
}

std::span<Byte> TQXGraphic::GetScanLine(int row) {
    return FBitmap ? FBitmap->Row(row) : std::span<Byte>();
}

TRgb TQXGraphic::GetRGB(int x, int y) const {
    const bool isInside = x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight();
    return isInside ? FBitmap->RgbOf(FBitmap->Pixel(x, y)) : CBlackRgb;
}

void TQXGraphic::SetRGB(int x, int y, TRgb value) {
    if (FBitmap) FBitmap->SetPixel(x, y, FConverter ? FConverter->GetIndex(value) : int(value));
}

void TQXGraphic::RequirePalette() const {
    if (FColorCount == TQXIColorCount::qxiccTrueColor) {
        throw Exception("Ilegal function call. This image does not have pallet.");
    }
}

Byte TQXGraphic::GetPaletteIndex(int x, int y) const {
    RequirePalette();
    return FBitmap ? static_cast<Byte>(FBitmap->Pixel(x, y)) : 0;
}

void TQXGraphic::SetPaletteIndex(int x, int y, Byte index) {
    RequirePalette();
    if (FBitmap) FBitmap->SetPixel(x, y, index);
}

HPALETTE TQXGraphic::GetPaletteHandle() {
    if (FColorCount == TQXIColorCount::qxiccTrueColor) return nullptr;
    if (!FPaletteHandle) FPaletteHandle = std::make_shared<TMaxLogPalette>(FLogPalette);
    return FPaletteHandle;
}

WORD TQXGraphic::GetXDotsPerInch() const {
    return FBitmap ? static_cast<WORD>(ToDotsPerInch(FBitmap->Header().biXPelsPerMeter)) : 0;
}

WORD TQXGraphic::GetYDotsPerInch() const {
    return FBitmap ? static_cast<WORD>(ToDotsPerInch(FBitmap->Header().biYPelsPerMeter)) : 0;
}

void TQXGraphic::SetXDotsPerInch(WORD value) {
    if (FBitmap) FBitmap->SetPelsPerMeter(ToPelsPerMeter(value), FBitmap->Header().biYPelsPerMeter);
}

void TQXGraphic::SetYDotsPerInch(WORD value) {
    if (FBitmap) FBitmap->SetPelsPerMeter(FBitmap->Header().biXPelsPerMeter, ToPelsPerMeter(value));
}

int TQXGraphic::GetImageCount(TStream*, int& count) {
    count = 1;
    return 0;
}

int TQXGraphic::LoadPageFromStream(TStream*, int) {
    throw Exception("1-Ilegal abstract function call.");
}

void TQXGraphic::LoadFromStream(TStream*) {
    throw Exception("2-Ilegal abstract function call.");
}

void TQXGraphic::SaveToStream(TStream*) {
    throw Exception("3-Ilegal abstract function call.");
}

void UnitQXGraphic::Initialize() {
    TPicture::RegisterClipboardFormat(CF_BITMAP, NewGraphic);
}

void UnitQXGraphic::Finalize() {
    TPicture::UnregisterGraphicClass(NewGraphic);
}

}  // namespace marvix
