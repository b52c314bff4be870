#include <marvix/foundation/Rounding.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr int ViewDotsPerInch = 200;

// A negative margin crops the wave. This limit keeps the table small and the arithmetic in range.
constexpr int MinMargin = -4096;

// In a narrower margin an outline would be all there is of a marker.
constexpr int MinOutlinedMargin = 4;

void Fill(TCanvas& canvas, const TRect& rect, TColor color) {
    if (rect.Left >= rect.Right || rect.Top >= rect.Bottom) return;
    canvas.Brush = {color};
    canvas.FillRect(rect);
}

void DrawVertical(TCanvas& canvas, int x, int top, int bottom, TColor color) {
    Fill(canvas, {x, top, x + 1, bottom}, color);
}

}  // namespace

int QXWaveEditor::Margin() const {
    return std::max(FLoaded ? FLoadedMarginSize : FMarginSize, MinMargin);
}

bool QXWaveEditor::IsBetweenBands(int y) const {
    return Margin() < y && y < FImage->Height - Margin();
}

bool QXWaveEditor::NewView(int width, int height) {
    FViewBitmap.NewImage(width, height, TQXIColorCount::qxiccTrueColor, nullptr, ViewDotsPerInch,
                         ViewDotsPerInch);
    return FViewBitmap.LastError == 0;
}

void QXWaveEditor::Resized() {
    if (FHandleReady && !FLoaded) PaintEmpty();
}

void QXWaveEditor::PaintEmpty() {
    if (!NewView(Width, Height)) return;
    Fill(*FViewBitmap.Canvas.Get(), {0, 0, Width, Height}, FInRangeBackColor);
    DrawMargins(*FViewBitmap.Canvas.Get());
    Redraw();
}

void QXWaveEditor::Redraw() {
    FImage->Picture.Graphic->Assign(&FViewBitmap);
    FImage->SetSize(FViewBitmap.Width, FViewBitmap.Height);
    FImage->Visible = true;
    FImage->Invalidate();
}

void QXWaveEditor::DrawWaveOnCanvas(TCanvas* canvas, bool onControl) const {
    if (!canvas) return;
    const int scroll = onControl ? HorzScrollBar.Position.Get() : 0;
    int first = Margin();
    int end = first + static_cast<int>(FColumns.size());
    if (onControl) {
        first = std::max(first, scroll);
        end = std::min(end, scroll + Width);
    } else {
        DrawMargins(*canvas);
    }
    for (int pixel = first; pixel < end; ++pixel) {
        if (!onControl || pixel != FPositionPixel) DrawColumn(*canvas, pixel, pixel - scroll);
    }
}

void QXWaveEditor::DrawMargins(TCanvas& canvas) const {
    const int m = Margin();
    const int w = FViewBitmap.Width;
    const int h = FViewBitmap.Height;
    for (const TRect& band :
         {TRect{0, 0, w, m}, {0, h - m, w, h}, {0, 0, m, h}, {w - m, 0, w, h}}) {
        Fill(canvas, band, FMarginColor);
    }
}

void QXWaveEditor::DrawColumn(TCanvas& canvas, int pixel, int x) const {
    const auto [selFirst, selLast] = std::minmax(FSelStartPixel, FSelEndPixel);
    const bool selected = FSelStart != FSelEnd && selFirst <= pixel && pixel <= selLast;
    const bool inRange = FPositionMinPixel <= pixel && pixel <= FPositionMaxPixel;
    const auto [wave, back] = selected  ? std::pair(SelectionWaveColor, SelectionBackColor)
                              : inRange ? std::pair(InRangeWaveColor, FInRangeBackColor)
                                        : std::pair(OutOfRangeWaveColor, OutOfRangeBackColor);
    const int margin = Margin();
    const int height = FViewBitmap.Height;
    const int bar = FColumns[pixel - margin].BarHeight;
    const int top = static_cast<int>(Round((height - bar) / 2.0));
    DrawVertical(canvas, x, margin, top, back);
    DrawVertical(canvas, x, top, top + bar, wave);
    DrawVertical(canvas, x, top + bar, height - margin, back);
}

void QXWaveEditor::RedrawColumns() {
    DrawWaveOnCanvas(&FCanvas, true);
    DrawWaveOnCanvas(FViewBitmap.Canvas, false);
    FImage->Picture.Graphic->Assign(&FViewBitmap);
}

void QXWaveEditor::DrawLine(int x) {
    DrawVertical(FCanvas, x, 0, FImage->Height, PositionLineColor);
}

void QXWaveEditor::cfRemoveLinePosition() {
    const int x = FPositionPixel - HorzScrollBar.Position;
    for (int y = 0; y < FImage->Height; ++y) {
        FCanvas.SetPixel(x, y, RgbToColor(FViewBitmap.GetRGB(FPositionPixel, y)));
    }
}

void QXWaveEditor::DrawMarker(bool isMin, int pixel, bool erase) {
    const int margin = Margin();
    if (margin <= 0) return;
    FCanvas.Brush = {erase ? FMarginColor : clBtnFace};
    FCanvas.Pen = {erase || margin < MinOutlinedMargin ? FCanvas.Brush.Color : clBlack};

    const int outward = isMin ? -1 : 1;
    const int near = pixel - HorzScrollBar.Position + outward;
    const int far = near + outward * (margin - 1);
    const int height = FImage->Height;
    for (const auto& [base, tip] : {std::pair(margin - 1, 0), {height - margin, height - 1}}) {
        const TPoint corners[] = {{far, base}, {near, base}, {near, tip}};
        FCanvas.Polygon(corners);
    }
}

// Painting has covered the marks. No event may come of this: the picture is still being drawn.
void QXWaveEditor::cfAfterDraw() {
    MoveLine(FPositionPixel, true, false);
    if (!HasColumns()) return;
    DrawMarker(true, FPositionMinPixel, false);
    DrawMarker(false, FPositionMaxPixel, false);
}

}  // namespace marvix
