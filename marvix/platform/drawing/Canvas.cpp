#include <marvix/platform/drawing/Canvas.h>
#include <marvix/platform/drawing/Graphics.h>
#include <marvix/platform/drawing/Raster.h>
#include <marvix/platform/drawing/TextLine.h>

#include <limits>
#include <utility>

namespace marvix {
namespace {

/// A device context during one drawing operation.
struct Surface {
    DibSection& bitmap;
    TPoint origin;

    [[nodiscard]] raster::Point At(TPoint point) const {
        return {raster::Coordinate{point.X} + origin.X, raster::Coordinate{point.Y} + origin.Y};
    }

    /// With its corners put in order.
    [[nodiscard]] raster::Box At(const TRect& rect) const {
        const raster::Point a = At(TPoint{rect.Left, rect.Top});
        const raster::Point b = At(TPoint{rect.Right, rect.Bottom});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
};

void Paint(const HDC& context, const auto& operation) {
    if (!context || !context->Bitmap) return;
    operation(Surface{*context->Bitmap, context->Origin});
    Raise(context->OnDrawn);
}

bool IsVisible(const TPen& pen) {
    return pen.Style != TPenStyle::psClear;
}

bool IsVisible(const TBrush& brush) {
    return brush.Style != TBrushStyle::bsClear;
}

void Outline(DibSection& bitmap, std::span<const raster::Point> corners, TColor color) {
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const raster::Point from = corners[i];
        raster::Line(bitmap, from, corners[(i + 1) % corners.size()], color);
        // For a shape of one pixel, whose sides have no length.
        raster::Fill(bitmap, raster::PixelAt(from), color);
    }
}

int SaturatedSum(int a, int b) {
    return int(std::min<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<int>::max()));
}

}  // namespace

HDC CreateCompatibleDC(HBITMAP bitmap) {
    return std::make_shared<DeviceContext>(DeviceContext{std::move(bitmap)});
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = std::exchange(PenPos, {x, y});
    if (!IsVisible(Pen)) return;
    Paint(Handle, [&](const Surface& on) {
        raster::Line(on.bitmap, on.At(from), on.At(PenPos), Pen.Color);
    });
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    Paint(Handle, [&](const Surface& on) {
        const raster::Box box = on.At(TRect{left, top, right, bottom});
        if (box.IsEmpty()) return;
        const raster::Point corners[] = {{box.left, box.top},
                                         {box.right - 1, box.top},
                                         {box.right - 1, box.bottom - 1},
                                         {box.left, box.bottom - 1}};
        if (IsVisible(Brush)) raster::Fill(on.bitmap, box, Brush.Color);
        if (IsVisible(Pen)) Outline(on.bitmap, corners, Pen.Color);
    });
}

void TCanvas::FillRect(const TRect& rect) {
    if (!IsVisible(Brush)) return;
    Paint(Handle, [&](const Surface& on) { raster::Fill(on.bitmap, on.At(rect), Brush.Color); });
}

void TCanvas::Polygon(std::span<const TPoint> corners) {
    Paint(Handle, [&](const Surface& on) {
        std::vector<raster::Point> placed;
        for (const TPoint corner : corners) placed.push_back(on.At(corner));
        if (IsVisible(Brush)) raster::Fill(on.bitmap, placed, Brush.Color);
        if (IsVisible(Pen)) Outline(on.bitmap, placed, Pen.Color);
    });
}

TColor TCanvas::GetPixel(int x, int y) const {
    if (!Handle || !Handle->Bitmap) return -1;
    const Surface on{*Handle->Bitmap, Handle->Origin};
    const raster::Point at = on.At(TPoint{x, y});
    if (raster::VisiblePart(on.bitmap, raster::PixelAt(at)).IsEmpty()) return -1;
    return RgbToColor(on.bitmap.RgbOf(on.bitmap.Pixel(int(at.x), int(at.y))));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Paint(Handle, [&](const Surface& on) {
        raster::Fill(on.bitmap, raster::PixelAt(on.At(TPoint{x, y})), color);
    });
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic) return;
    StretchDraw({x, y, SaturatedSum(x, graphic->Width), SaturatedSum(y, graphic->Height)}, graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (graphic && !graphic->Empty) graphic->Draw(this, rect);
}

void TCanvas::StretchDIBits(const TRect& rect, const DibSection& source) {
    Paint(Handle, [&](const Surface& on) {
        if (&source != &on.bitmap) {
            raster::Stretch(on.bitmap, on.At(rect), source);
        } else if (const HBITMAP before = source.Clone()) {
            raster::Stretch(on.bitmap, on.At(rect), *before);
        }
    });
}

void TCanvas::ExtTextOut(int x, int y, UINT options, const WideString& text) {
    if (text.empty()) return;
    Paint(Handle, [&](const Surface& on) {
        const TextLine line(text, Font, (options & ETO_RTLREADING) != 0);
        raster::Point at = on.At(TPoint{x, y});
        if (CanvasOrientation() == TCanvasOrientation::coRightToLeft) at.x -= line.Width();
        const raster::Box cell{at.x, at.y, at.x + line.Width(), at.y + line.Height()};
        if (IsVisible(Brush)) raster::Fill(on.bitmap, cell, Brush.Color);
        line.Draw(on.bitmap, at, Font.Color);
    });
}

int TCanvas::TextWidth(const WideString& text) const {
    return text.empty() ? 0 : TextLine(text, Font, false).Width();
}

TCanvasOrientation TCanvas::CanvasOrientation() const {
    return TextFlags & ETO_RTLREADING ? TCanvasOrientation::coRightToLeft
                                      : TCanvasOrientation::coLeftToRight;
}

}  // namespace marvix
