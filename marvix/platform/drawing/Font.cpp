/*
 * Copies the four attributes of another font; null or a source of another class goes to
 * TPersistent.
 */
#include <marvix/platform/drawing/Font.h>

namespace marvix {

void TFont::Assign(TPersistent* source) {
    const auto* font = dynamic_cast<const TFont*>(source);
    if (!font) return TPersistent::Assign(source);
    Name = font->Name;
    Size = font->Size;
    Style = font->Style;
    Color = font->Color;
}

}  // namespace marvix
