/*
 * Checks drawing on bitmaps, text output, BMP files and the clipboard. Most drawing tests paint on
 * a small Sheet and compare it, as rows of characters, with the expected picture. Text is judged
 * by comparing one rendering with another or by its height, so no exact glyph shapes are needed.
 * BMP files are checked against the pixels that ImageMagick reads from the same file.
 */
#include <marvix/platform/drawing/BmpFormat.h>
#include <marvix/platform/drawing/Graphics.h>

#include <tests/support/Process.h>
#include <tests/support/Testing.h>

#include <climits>

namespace marvix::test {
namespace {

using Art = std::vector<std::string>;

/// A white bitmap that reads as text: "." is white, "#" black and "o" any other colour.
struct Sheet : TCanvas {
    Sheet(int width, int height, int bits = 24)
        : TCanvas(CreateCompatibleDC(DibSection::Create(width, height, bits, GreyPalette(2)))) {
        FillRect({0, 0, width, height});
    }

    // Reads the bitmap directly and not through GetPixel, so the picture is in bitmap coordinates
    // whatever the origin of the canvas.
    [[nodiscard]] Art AsArt() const {
        const DibSection& bitmap = *Handle->Bitmap;
        Art art(bitmap.Height());
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const TRgb rgb = bitmap.RgbOf(bitmap.Pixel(x, y));
                art[y] += rgb == 0xFFFFFF ? '.' : rgb == 0 ? '#' : 'o';
            }
        }
        return art;
    }
};

TEST(Canvas, LinesLeaveOutTheirLastPoint) {
    Sheet sheet(6, 4);
    // The pen starts at 0,0, so this marks rows 0 to 2 of the first column and leaves row 3 white.
    // The line from 1,3 to itself further down therefore draws nothing.
    sheet.LineTo(0, 3);
    sheet.MoveTo(5, 0);
    sheet.LineTo(2, 0);
    sheet.MoveTo(5, 3);
    sheet.LineTo(2, 0);
    sheet.MoveTo(1, 3);
    sheet.LineTo(1, 3);
    EXPECT_THAT(sheet.AsArt(), ElementsAre("#..###",  //
                                           "#..#..",  //
                                           "#...#.",  //
                                           ".....#"));
}

TEST(Canvas, ShapesAreOutlinedAndFilled) {
    Sheet sheet(11, 5);
    sheet.Brush.Color = clRed;
    // Corners may come in any order, and the right and bottom edges are left out: 4,4 to 0,0
    // covers columns and rows 0 to 3. The next rectangle has no width and leaves no mark.
    sheet.Rectangle(4, 4, 0, 0);
    sheet.Rectangle(4, 0, 4, 5);
    // A polygon does include its corner points, and it closes itself from the last point to the
    // first.
    sheet.Polygon(std::vector<TPoint>{{6, 4}, {10, 4}, {10, 0}});
    EXPECT_THAT(sheet.AsArt(), ElementsAre("####......#",  //
                                           "#oo#.....##",  //
                                           "#oo#....#o#",  //
                                           "####...#oo#",  //
                                           "......#####"));
    EXPECT_EQ(sheet.GetPixel(1, 1), clRed);
    // The canvas answers with a TColor, which has red in its lowest byte, while the bitmap keeps
    // red in the highest.
    EXPECT_EQ(sheet.Handle->Bitmap->Pixel(1, 1), 0xFF0000);
}

TEST(Canvas, DrawsFromItsOriginAndOnlyInsideTheBitmap) {
    Sheet sheet(4, 3, 1);
    int drawn = 0;
    sheet.Handle->OnDrawn = [&] { ++drawn; };
    // A point x,y on the canvas lands on x-2,y+1 in the bitmap. The pixel set at 3,-1 thus shows
    // up at 1,0, and the line along y 0 fills row 1.
    sheet.Handle->Origin = {-2, 1};
    sheet.MoveTo(INT_MIN, 0);
    sheet.LineTo(INT_MAX, 0);
    sheet.SetPixel(3, -1, clBlue);
    sheet.SetPixel(INT_MIN, INT_MAX, clBlack);
    sheet.Brush.Style = TBrushStyle::bsClear;
    // Extreme coordinates must neither overflow when the origin is added nor take forever. The
    // outline lies far outside and the clear brush leaves the inside alone, so nothing visible
    // changes.
    sheet.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_THAT(sheet.AsArt(), ElementsAre(".#..", "####", "...."));
    EXPECT_EQ(sheet.GetPixel(1, 0), -1);
    // The line, the two pixels and the rectangle each count as drawn, even where nothing fell
    // inside the bitmap.
    EXPECT_EQ(drawn, 4);
}

TEST(Canvas, StretchesBetweenDepths) {
    Sheet source(3, 2, 1);
    source.SetPixel(0, 0, clBlack);
    source.SetPixel(2, 1, clBlack);
    Sheet sheet(6, 3);
    // The target is 6 by 4 for a source of 3 by 2, so each pixel becomes a 2 by 2 block. The black
    // one at 0,0 covers columns -1 and 0 in rows 1 and 2, half of it cut off; the other falls
    // below the sheet.
    sheet.StretchDIBits({-1, 1, 5, 5}, *source.Handle->Bitmap);
    EXPECT_THAT(sheet.AsArt(), ElementsAre("......", "#.....", "#....."));
    // Source and target are the same bitmap here, moved one to the right and one up without
    // scaling. Column 0 and row 2 are outside the target and keep what they had.
    sheet.StretchDIBits({1, -1, 7, 2}, *sheet.Handle->Bitmap);
    EXPECT_THAT(sheet.AsArt(), ElementsAre(".#....", "##....", "#....."));
}

Art Written(const WideString& text, UINT options = 0, TFontStyles style = {}, int size = 18) {
    // One bit per pixel leaves no in-between shades, so all ink reads as "#", which InkedRows
    // looks for.
    Sheet sheet(200, 70, 1);
    sheet.Font.Size = size;
    sheet.Font.Style = style;
    sheet.ExtTextOut(5, 5, options, text);
    return sheet.AsArt();
}

int InkedRows(const Art& art) {
    return int(
        std::ranges::count_if(art, [](const auto& row) { return row.find('#') != row.npos; }));
}

TEST(Text, FollowsTheFont) {
    using enum TFontStyle;
    EXPECT_NEAR(InkedRows(Written("H")), 17, 2);
    // Twice the size must give about twice the height; the margin of 2 allows for differences
    // between fonts.
    EXPECT_NEAR(InkedRows(Written("H", 0, {}, 36)), 35, 2);
    for (const TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        EXPECT_NE(Written("Fax", 0, {style}), Written("Fax")) << int(style);
    }
}

TEST(Text, IsPutInReadingOrder) {
    // Between the two marks, characters stand from left to right as they are given.
    const auto asSeen = [](const std::string& text) { return Written("\u202D" + text + "\u202C"); };
    EXPECT_EQ(Written("ab \u05D0\u05D1"), asSeen("ab \u05D1\u05D0"));
    // With right-to-left reading the whole line is turned round: the Latin part moves to the right
    // end but keeps its own letter order.
    EXPECT_EQ(Written("ab \u05D0\u05D1", ETO_RTLREADING), asSeen("\u05D1\u05D0 ab"));
    // If the font drew both letters alike, for instance as an empty box, the comparisons above
    // would prove nothing about order.
    EXPECT_NE(Written("\u05D0"), Written("\u05D1"));
}

TEST(Text, CoversItsBackgroundUnlessTheBrushIsClear) {
    Sheet sheet(30, 30);
    sheet.Brush.Color = clRed;
    sheet.ExtTextOut(0, 0, 0, u" \xD800");
    EXPECT_EQ(sheet.GetPixel(0, 0), clRed);
    sheet.Brush = {clBlue, TBrushStyle::bsClear};
    sheet.ExtTextOut(0, 0, 0, " ");
    // The brush is blue by now but clear, so the red from the first text must still be there.
    EXPECT_EQ(sheet.GetPixel(0, 0), clRed);
}

// Lays the pixels out as red, green and blue bytes, row by row from the top, just as ImageMagick
// writes them for "rgb:" at depth 8.
std::string RgbBytes(const DibSection& bitmap) {
    std::string bytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TRgb rgb = bitmap.RgbOf(bitmap.Pixel(x, y));
            bytes += {char(rgb >> 16), char(rgb >> 8), char(rgb)};
        }
    }
    return bytes;
}

TEST(BmpFiles, AreExchangedWithImageMagick) {
    const ScratchFolder folder;
    // Each form is paired with the depth expected after loading. The last three all arrive as 24
    // bits, whether or not the file has alpha or packed pixels.
    const std::pair<const char*, int> forms[] = {
        {"-monochrome bmp3:in.bmp", 1},
        {"-colors 16 -compress none bmp3:in.bmp", 4},
        {"-colors 200 -compress rle bmp3:in.bmp", 8},
        {"in.bmp", 24},
        {"-alpha on in.bmp", 24},
        {"-threshold 50% -type truecolor -define bmp:subtype=RGB565 in.bmp", 24},
    };
    for (const auto& [form, bits] : forms) {
        SCOPED_TRACE(form);
        const auto pixelsOf = [&](const std::string& name) {
            return OutputOf({"convert", folder / name, "-depth", "8", "rgb:-"});
        };
        OutputOf({"sh", "-c", std::string("convert rose: ") + form}, {.folder = folder.Path()});
        TBitmap bitmap;
        bitmap.LoadFromFile(folder / "in.bmp");
        bitmap.SaveToFile(folder / "out.bmp");
        EXPECT_EQ(bitmap.PixelFormat, TPixelFormat(bits));
        // Compared inside EXPECT_TRUE so that a failure does not print the whole binary text.
        EXPECT_TRUE(RgbBytes(*bitmap.Handle.Get()) == pixelsOf("in.bmp"));
        EXPECT_TRUE(pixelsOf("out.bmp") == pixelsOf("in.bmp"));

        const Bytes file = ReadBytes(folder / "in.bmp");
        // A file that lacks its last 20 bytes must be rejected, not read in part.
        EXPECT_FALSE(ReadBmpFile(ByteView(file).first(file.size() - 20)));
    }
}

/// A member of the viewer chain that does its duty.
struct Viewer {
    // The window still exists here, because members are destroyed after this body has run.
    ~Viewer() { ChangeClipboardChain(window, next); }

    int changes = 0;
    UniqueWindow window{[this](const TMessage& message) {
        changes += message.Msg == WM_DRAWCLIPBOARD;
        // If the window that leaves is the next in the chain, the link skips to the one behind it.
        // Any other message is handed on, or the viewers further along would hear nothing.
        if (message.Msg == WM_CHANGECBCHAIN && message.WParam == next) {
            next = static_cast<HWND>(message.LParam);
        } else {
            SendMessage(next, message.Msg, message.WParam, message.LParam);
        }
    }};
    HWND next = SetClipboardViewer(window);
};

TEST(Clipboard, TellsItsViewersOncePerChange) {
    Viewer first;
    auto middle = std::make_unique<Viewer>();
    Viewer last;
    // New viewers join at the head, so the chain runs from last through middle to first. Unless
    // last mends its link now, first is cut off.
    middle.reset();
    int exports = 0;
    const ScopedValue hook(Clipboard().OnExport, [&] { ++exports; });

    const auto block = std::make_shared<const Bytes>(3);
    Clipboard().SetAsHandle(CF_BITMAP, DibSection::Create(1, 1));
    // Everything set between Open and Close counts as a single change and replaces the bitmap.
    Clipboard().Open();
    Clipboard().SetAsHandle(CF_WAVE, block);
    Clipboard().SetAsHandle(CF_DIB, block);
    Clipboard().Close();
    EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
    EXPECT_EQ(HandleAs<HGLOBAL>(Clipboard().GetAsHandle(CF_WAVE)), block);

    // The provider replaces the clipboard's content while it is itself running, and its block must
    // still reach whoever asked for it.
    Clipboard().Import({{CF_WAVE, [block] {
                             Clipboard().Import({});
                             return block;
                         }}});
    EXPECT_EQ(HandleAs<HGLOBAL>(Clipboard().GetAsHandle(CF_WAVE)), block);
    // The four changes are the bitmap, the block from Open to Close, and the two imports. Only the
    // first two are exported, since imported content came from outside.
    EXPECT_THAT((std::vector{first.changes, last.changes, exports}), ElementsAre(4, 4, 2));
}

}  // namespace
}  // namespace marvix::test
