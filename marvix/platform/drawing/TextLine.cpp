#include <marvix/platform/drawing/TextLine.h>

#include <pango/pangoft2.h>

// Null unless the program runs under LeakSanitizer.
extern "C" [[gnu::weak]] void __lsan_disable();
extern "C" [[gnu::weak]] void __lsan_enable();

namespace marvix {
namespace {

/// Beyond this a single letter is larger than a page.
constexpr int LargestFontSize = 2000;

PangoFontMap* NewFontMap() {
    // Fontconfig's configuration belongs to the whole process, a desktop toolkit included, so it is
    // not ours to free. Some of it is held by offsets, which a leak checker cannot follow.
    if (__lsan_disable) __lsan_disable();
    FcInit();
    if (__lsan_enable) __lsan_enable();
    return pango_ft2_font_map_new();
}

/// The host's fonts, found when the first text needs them.
class Fonts {
public:
    static PangoFontMap* Map() {
        static const Fonts fonts;
        return fonts.FMap.get();
    }

private:
    Fonts() {
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(FMap.get()), ScreenDotsPerInch,
                                          ScreenDotsPerInch);
        // A fax has no greys, and letters that are fitted to its pixels are far more even than
        // smooth ones that are made black and white afterwards.
        const auto withoutGreys = [](FcPattern* pattern, gpointer) {
            FcPatternDel(pattern, FC_ANTIALIAS);
            FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
        };
        pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(FMap.get()), withoutGreys,
                                                 nullptr, nullptr);
    }

    /// Pango sorts the fallback fonts on threads of its own, which hold on to the map and cannot be
    /// joined. They get a moment to finish, so that the map is freed now and not during the exit.
    ~Fonts() {
        const auto isShared = [&] {
            return g_atomic_int_get(&G_OBJECT(FMap.get())->ref_count) > 1;
        };
        for (int ms = 0; ms < 2000 && isShared(); ++ms) g_usleep(1000);
    }

    CHandle<PangoFontMap, g_object_unref> FMap{NewFontMap()};
};

void SetFont(PangoLayout* layout, const TFont& font) {
    using enum TFontStyle;
    const CHandle<PangoFontDescription, pango_font_description_free> face(
        pango_font_description_new());
    pango_font_description_set_family(face.get(), font.Name.c_str());
    const int size = std::abs(std::clamp(font.Size, -LargestFontSize, LargestFontSize));
    pango_font_description_set_size(face.get(), std::max(size, 1) * PANGO_SCALE);
    if (font.Style.Has(fsBold)) pango_font_description_set_weight(face.get(), PANGO_WEIGHT_BOLD);
    if (font.Style.Has(fsItalic)) pango_font_description_set_style(face.get(), PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, face.get());

    const CHandle<PangoAttrList, pango_attr_list_unref> lines(pango_attr_list_new());
    if (font.Style.Has(fsUnderline)) {
        pango_attr_list_insert(lines.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (font.Style.Has(fsStrikeOut)) {
        pango_attr_list_insert(lines.get(), pango_attr_strikethrough_new(TRUE));
    }
    pango_layout_set_attributes(layout, lines.get());
}

}  // namespace

TextLine::TextLine(const WideString& text, const TFont& font, bool rightToLeft) {
    const CHandle<PangoContext, g_object_unref> context(
        pango_font_map_create_context(Fonts::Map()));
    pango_context_set_base_dir(context.get(),
                               rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    FLayout.reset(pango_layout_new(context.get()));
    pango_layout_set_auto_dir(FLayout.get(), FALSE);
    pango_layout_set_single_paragraph_mode(FLayout.get(), TRUE);
    SetFont(FLayout.get(), font);

    const AnsiString bytes = text.ToAnsi();
    const CHandle<gchar, g_free> utf8(g_utf8_make_valid(bytes.data(), std::ssize(bytes)));
    pango_layout_set_text(FLayout.get(), utf8.get(), -1);
    pango_layout_get_pixel_extents(FLayout.get(), &FInk, &FCell);
}

void TextLine::Draw(DibSection& bitmap, raster::Point corner, TColor color) const {
    // Fitting a letter to the pixels can move its edge by one.
    const raster::Point ink{corner.x + FInk.x - 1, corner.y + FInk.y - 1};
    const raster::Box part = raster::VisiblePart(
        bitmap, {ink.x, ink.y, ink.x + FInk.width + 2, ink.y + FInk.height + 2});
    if (part.IsEmpty()) return;

    Bytes coverage(part.Width() * part.Height());
    FT_Bitmap mask{.rows = unsigned(part.Height()),
                   .width = unsigned(part.Width()),
                   .pitch = int(part.Width()),
                   .buffer = coverage.data(),
                   .num_grays = 256,
                   .pixel_mode = FT_PIXEL_MODE_GRAY};
    pango_ft2_render_layout(&mask, FLayout.get(), int(corner.x - part.left),
                            int(corner.y - part.top));

    const int value = bitmap.ValueOf(ColorToRgb(color));
    auto covered = coverage.begin();
    for (int y = int(part.top); y < part.bottom; ++y) {
        for (int x = int(part.left); x < part.right; ++x) {
            if (*covered++ >= 128) bitmap.SetPixel(x, y, value);
        }
    }
}

}  // namespace marvix
