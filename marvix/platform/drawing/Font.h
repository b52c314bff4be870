#pragma once

#include <marvix/platform/base/Set.h>
#include <marvix/platform/classes/Object.h>
#include <marvix/platform/drawing/Colors.h>

namespace marvix {

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;

class TFont : public TPersistent {
public:
    /// Takes the attributes of another font.
    void Assign(TPersistent* source) override;

    /// A family of the host. What it lacks, a character or the whole family, comes from another.
    AnsiString Name = "Sans";
    /// In points at ScreenDotsPerInch, whatever is drawn on: size 18 is 24 pixels.
    int Size = 8;
    TFontStyles Style;
    TColor Color = clBlack;
};

}  // namespace marvix
