#pragma once

#include <marvix/platform/base/Scope.h>
#include <marvix/platform/drawing/Font.h>
#include <marvix/platform/drawing/Raster.h>

#include <pango/pango.h>

namespace marvix {

/// A line of text, shaped and put in order by Pango.
class TextLine {
public:
    TextLine(const WideString& text, const TFont& font, bool rightToLeft);

    /// The cell that the text takes up. Slanted letters may reach beyond it.
    [[nodiscard]] int Width() const { return FCell.width; }
    [[nodiscard]] int Height() const { return FCell.height; }

    /// `corner` is the top left of the cell.
    void Draw(DibSection& bitmap, raster::Point corner, TColor color) const;

private:
    CHandle<PangoLayout, g_object_unref> FLayout;
    PangoRectangle FCell{};
    PangoRectangle FInk{};
};

}  // namespace marvix
