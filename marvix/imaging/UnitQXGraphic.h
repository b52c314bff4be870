#pragma once

#include <marvix/imaging/Palettes.h>
#include <marvix/platform/drawing/Graphics.h>

namespace marvix {

enum class TQXIColorCount : Byte {
    qxiccBlackWhite,
    qxiccGray16,
    qxiccGray256,
    qxiccColor16,
    qxiccColor256,
    qxiccTrueColor,
};

/// Bits per pixel; 0 for a value that is none of the six.
[[nodiscard]] int GetBitDepth(TQXIColorCount colorCount);

/// A picture in memory, of 1, 4, 8 or 24 bits per pixel, with a resolution and a canvas.
///
/// An operation without a result leaves its package error code in LastError.
class TQXGraphic : public TGraphic {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> NewInstance() const override;

    /// Replaces the picture by one whose pixels are all zero: black, or the first palette entry.
    /// Without a palette it gets the standard one, and for a resolution of 0 the screen's. After a
    /// failure the picture is empty; errors::Failed means a colour count that is none of the six.
    virtual void NewImage(int width, int height, TQXIColorCount colorCount,
                          const TMaxLogPalette* palette, int xDpi, int yDpi);

    void Clear();

    [[nodiscard]] bool IsEmpty() const { return !FBitmap; }
    [[nodiscard]] bool GetEmpty() const override { return IsEmpty(); }
    [[nodiscard]] int GetWidth() const override { return FBitmap ? FBitmap->Width() : 0; }
    [[nodiscard]] int GetHeight() const override { return FBitmap ? FBitmap->Height() : 0; }

    /// Stretches the whole picture into `rect`, then raises OnAfterDraw.
    void Draw(TCanvas* canvas, const TRect& rect) override;

    /// Copies any TGraphic, or the bitmap on the TClipboard. Null empties the picture.
    void Assign(TPersistent* source) override;

    /// Without `stretch` the old picture stays at the top left, cut off or surrounded by white.
    /// A failure leaves the pixels as they were.
    [[nodiscard]] int PictureResize(int newWidth, int newHeight, bool stretch);

    // Pixels. Row 0 is the top one. Outside the picture they read as 0 and cannot be written.

    /// The bytes of a row with its padding (see PixelRoutines); empty when there is no such row.
    [[nodiscard]] std::span<Byte> GetScanLine(int row);
    [[nodiscard]] TRgb GetRGB(int x, int y) const;
    /// A picture with a palette takes its nearest colour.
    void SetRGB(int x, int y, TRgb value);
    /// Both raise an Exception for a true-colour picture.
    [[nodiscard]] Byte GetPaletteIndex(int x, int y) const;
    void SetPaletteIndex(int x, int y, Byte index);

    /// Null for true colour.
    [[nodiscard]] HPALETTE GetPaletteHandle();
    [[nodiscard]] const TMaxLogPalette* GetPalettePtr() const { return &FLogPalette; }

    [[nodiscard]] WORD GetXDotsPerInch() const;
    [[nodiscard]] WORD GetYDotsPerInch() const;
    void SetXDotsPerInch(WORD value);
    void SetYDotsPerInch(WORD value);

    // Bitmaps and the clipboard. What is imported with 4 or 8 bits counts as grey, but keeps the
    // colours of its palette.

    void AssignFromBitmapHandle(HBITMAP bitmap);
    /// From a packed DIB, which may be damaged or hostile.
    void AssignFromDIBHandle(const HGLOBAL& dib);

    /// Only CF_BITMAP is taken, and only CF_BITMAP is made.
    void LoadFromClipboardFormat(WORD format, const THandle& data, const HPALETTE&) override;
    void SaveToClipboardFormat(WORD& format, THandle& data, HPALETTE&) override;

    /// Both give errors::BadBmp for a null handle. `infoSize` counts header and colour table.
    [[nodiscard]] static int GetBitmapHeader(const HBITMAP& bitmap, BITMAPINFOHEADER& header);
    [[nodiscard]] static int cfGetDIBSizes(const HBITMAP& bitmap, DWORD& infoSize,
                                           DWORD& imageSize);
    /// Copies a bitmap's header, colours and pixels. False when `bits` is too small for them.
    [[nodiscard]] bool GetDIB(const HBITMAP& bitmap, BITMAPINFO& info, std::span<Byte> bits);

    // File formats belong to descendants. Here the count is 1, and the others raise an Exception.

    [[nodiscard]] virtual int GetImageCount(TStream* stream, int& count);
    [[nodiscard]] virtual int LoadPageFromStream(TStream* stream, int page);
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;

    ReadOnly<TQXIColorCount> ColorCount = Getter<&TQXGraphic::FColorCount>(this);
    Property<WORD> XDotsPerInch =
        Accessors<&TQXGraphic::GetXDotsPerInch, &TQXGraphic::SetXDotsPerInch>(this);
    Property<WORD> YDotsPerInch =
        Accessors<&TQXGraphic::GetYDotsPerInch, &TQXGraphic::SetYDotsPerInch>(this);

    /// Null while the picture is empty. Each new image has a new canvas.
    ReadOnly<TCanvas*> Canvas = Getter<&TQXGraphic::GetCanvas>(this);

    TNotifyEvent OnAfterDraw;
    int LastError = 0;

protected:
    /// Fills a TBitmap, in 24 bits.
    void AssignTo(TPersistent* dest) override;

    HBITMAP FBitmap;

private:
    [[nodiscard]] TCanvas* GetCanvas() const { return FCanvas.get(); }
    void Select(HBITMAP bitmap);
    void CopyFrom(const DibSection& source, TQXIColorCount colorCount);
    void AssignFromGraphic(TGraphic& source);
    void RequirePalette() const;

    TQXIColorCount FColorCount = TQXIColorCount::qxiccBlackWhite;
    TMaxLogPalette FLogPalette;
    HPALETTE FPaletteHandle;
    std::unique_ptr<TRgbToPaletteConverter> FConverter;
    std::unique_ptr<TCanvas> FCanvas;
};

/// While the unit is initialised, a TPicture holds the clipboard's bitmap as a TQXGraphic.
namespace UnitQXGraphic {
void Initialize();
void Finalize();
}  // namespace UnitQXGraphic

}  // namespace marvix
