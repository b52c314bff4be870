#pragma once

#include <marvix/platform/drawing/DibSection.h>
#include <marvix/platform/drawing/Font.h>
#include <marvix/platform/drawing/Geometry.h>

namespace marvix {

class TGraphic;

/// Where drawing goes. Several canvases may share one, as those of a window do.
struct DeviceContext {
    /// May be replaced at any time. While it is null, nothing is drawn.
    HBITMAP Bitmap;
    /// The pixel of the bitmap at which a canvas has its point (0, 0).
    TPoint Origin;
    /// Called after each drawing operation, for whoever shows the bitmap.
    std::function<void()> OnDrawn;
};

using HDC = std::shared_ptr<DeviceContext>;

[[nodiscard]] HDC CreateCompatibleDC(HBITMAP bitmap = {});

enum class TPenStyle { psSolid, psClear };
enum class TBrushStyle { bsSolid, bsClear };
enum class TCanvasOrientation { coLeftToRight, coRightToLeft };

/// Draws lines and outlines, one pixel wide.
struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
};

/// Fills shapes and the background of text.
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

// Options of ExtTextOut. Only the first changes anything: text is always cut off at the edges of
// the bitmap, and digits keep the form in which they are given.
inline constexpr UINT ETO_RTLREADING = 0x0080;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT ETO_NUMERICSLOCAL = 0x0400;

/// Draws on a device context. What falls outside its bitmap is left out, and a bitmap with a
/// palette gets the nearest colour that it has.
class TCanvas : public TObject {
public:
    explicit TCanvas(HDC handle = {}) : Handle(std::move(handle)) {}

    void MoveTo(int x, int y) { PenPos = {x, y}; }
    /// Draws from PenPos up to, but not on, the point, and moves there.
    void LineTo(int x, int y);

    /// Outlined with the pen and filled with the brush; without its right and bottom edges.
    void Rectangle(int left, int top, int right, int bottom);
    void FillRect(const TRect& rect);

    /// Outlined through all of its corners with the pen, and filled with the brush.
    void Polygon(std::span<const TPoint> corners);

    /// -1 outside the bitmap.
    [[nodiscard]] TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    /// Lets a graphic draw itself, at its own size or stretched. Null or empty ones draw nothing.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);

    /// Fills `rect` with the whole of `source`, by dropping or repeating rows and columns.
    void StretchDIBits(const TRect& rect, const DibSection& source);

    /// One line of text in Font, on a background of the brush. `y` is its top; `x` is its left end,
    /// or its right end when the orientation is right-to-left.
    void ExtTextOut(int x, int y, UINT options, const WideString& text);
    [[nodiscard]] int TextWidth(const WideString& text) const;

    /// Right-to-left while TextFlags has ETO_RTLREADING.
    [[nodiscard]] TCanvasOrientation CanvasOrientation() const;

    HDC Handle;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;
    UINT TextFlags = 0;
};

}  // namespace marvix
