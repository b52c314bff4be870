/*
 * Exercises pictures held in memory: the standard palettes, pixel storage at several depths,
 * resizing, copying through bitmaps and the clipboard, and the decoding of packed DIBs. Several
 * tests fill a picture with Scribble, keep its pixels from RgbBytes as the expected value and
 * compare after the operation. Failures come in two forms: some calls leave a code in LastError,
 * others raise an exception.
 */
#include <tests/imaging/Pictures.h>

#include <climits>

namespace marvix::test {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(Palettes, HoldTheStandardColours) {
    const std::pair<int, TRgb> samples[] = {
        {1, 0x0000AA},  {6, 0xAA5500},  {12, 0xFF5555}, {21, 0x454545},  {30, 0xE3B3B3},
        {32, 0x0000FF}, {33, 0x4100FF}, {38, 0xFF007D}, {43, 0xFFBE00},  {49, 0x00FF41},
        {55, 0x0041FF}, {85, 0xDFB6EB}, {96, 0xB6DFB6}, {247, 0x2C3041}, {248, 0},
    };
    for (const auto& [index, rgb] : samples) {
        EXPECT_EQ(pColor256Palette->Entries()[index].Rgb(), rgb) << index;
    }
    EXPECT_EQ(pGray16Palette->Entries()[3].Rgb(), 0x333333U);
}

TEST(Palettes, GiveTheNearestEntry) {
    TRgbToPaletteConverter converter(*pColor16Palette);
    EXPECT_EQ(converter.GetIndex(0xAA5500), 6);
    EXPECT_EQ(converter.GetIndex(0x808080), 7);
    // Black and 0x0000AA are both 0x55 away in blue, and the lower index wins the tie.
    EXPECT_EQ(converter.GetIndex(0x000055), 0) << "halfway to entry 1";
    // These two share a slot of the cache.
    for (const TRgb rgb : {0U, 1020U, 0U}) EXPECT_EQ(converter.GetIndex(rgb), rgb ? 1 : 0);
}

TEST(Picture, KeepsPixelsWhereTheirDepthPutsThem) {
    // Each row holds two pixels, and only the second is set: bit 0x40, low nibble 0xE, the second
    // byte, or bytes 3 to 5 as blue, green, red. Rows are padded to a multiple of four bytes, so 6
    // become 8. The gray is the plain mean, (255 + 240 + 81) / 3 = 192 = 0xC0.
    const struct {
        TQXIColorCount colorCount;
        TRgb stored;
        Bytes row;
    } depths[] = {
        {qxiccBlackWhite, 0xFFFFFF, {0x40, 0, 0, 0}},
        {qxiccColor16, 0xFFFF55, {0x0E, 0, 0, 0}},
        {qxiccGray256, 0xC0C0C0, {0, 0xC0, 0, 0}},
        {qxiccTrueColor, 0xFFF051, {0, 0, 0, 0x51, 0xF0, 0xFF, 0, 0}},
    };
    for (const auto& [colorCount, stored, row] : depths) {
        TQXGraphic picture;
        picture.NewImage(2, 2, colorCount, nullptr, 200, 0);
        // Only (1, 0) lies inside; writes elsewhere are ignored and reads there give 0.
        for (const auto& [x, y] : {std::pair{1, 0}, {2, 0}, {-1, 0}, {0, 2}, {INT_MAX, INT_MIN}}) {
            picture.SetRGB(x, y, 0xFFF051);
            EXPECT_EQ(picture.GetRGB(x, y), x == 1 ? stored : 0);
        }
        EXPECT_THAT(picture.GetScanLine(0), testing::ElementsAreArray(row));
        // Rows lie bottom up in memory, so the top row follows the one below it.
        EXPECT_EQ(picture.GetScanLine(0).data(), picture.GetScanLine(1).data() + row.size());
        EXPECT_THAT(picture.GetScanLine(2), IsEmpty());
        // 200 dots per inch / 0.0254 m = 7874 per metre.
        EXPECT_EQ(picture.Canvas->Handle->Bitmap->Header().biXPelsPerMeter, 7874);
        EXPECT_EQ(picture.XDotsPerInch, 200);
        EXPECT_EQ(picture.YDotsPerInch, ScreenDotsPerInch);
    }
}

TEST(Picture, IsEmptyAfterANewImageThatCannotBeMade) {
    // At three bytes a pixel, 60000 x 60000 needs 10.8 billion bytes, more than 32 bits can count.
    const std::tuple<int, int, TQXIColorCount, int> cases[] = {
        {0, 5, qxiccGray16, errors::InvalidArgument},
        {5, -5, qxiccGray16, errors::InvalidArgument},
        {INT_MAX, INT_MAX, qxiccTrueColor, errors::OutOfMemory},
        {60000, 60000, qxiccTrueColor, errors::OutOfMemory},
        {5, 5, TQXIColorCount(6), errors::Failed},
        {5, 5, TQXIColorCount(255), errors::Failed},
    };
    TQXGraphic picture;
    for (const auto& [width, height, colorCount, code] : cases) {
        for (const TMaxLogPalette* palette :
             std::array<const TMaxLogPalette*, 2>{nullptr, pGray16Palette}) {
            // The picture is filled first, so that finding it empty afterwards is the work of the
            // failed call.
            Scribble(picture, 4, 4, qxiccGray16);
            ASSERT_EQ(picture.LastError, 0);
            picture.NewImage(width, height, colorCount, palette, 0, 0);
            EXPECT_EQ(picture.LastError, code) << width << " x " << height;
            EXPECT_TRUE(picture.Empty && picture.Width == 0 && !picture.Canvas);
        }
    }
}

TEST(Picture, RaisesForWhatMakesNoSense) {
    TQXGraphic picture;
    EXPECT_THAT([&] { Clipboard().Assign(&picture); },
                ThrowsMessage<Exception>(StrEq("CopyBitmap: CreateBitmap failed")));
    picture.NewImage(1, 1, qxiccTrueColor, nullptr, 0, 0);
    EXPECT_THAT(
        [&] { picture.SetPaletteIndex(0, 0, 1); },
        ThrowsMessage<Exception>(StrEq("Ilegal function call. This image does not have pallet.")));
    EXPECT_THROW(picture.LoadFromStream(nullptr), Exception);
    EXPECT_THROW(picture.Width = 5, EAbstractError);
    TFont font;
    EXPECT_THROW(picture.Assign(&font), EConvertError);
}

TEST(Picture, IsResizedByPaddingCuttingOrStretching) {
    TQXGraphic picture;
    Scribble(picture, 16, 4, qxiccBlackWhite, 100);
    const std::string before = RgbBytes(picture);
    const std::size_t row = 16 * 3;

    ASSERT_EQ(picture.PictureResize(16, 6, false), 0);
    EXPECT_EQ(RgbBytes(picture), before + std::string(2 * row, '\xFF'));
    ASSERT_EQ(picture.PictureResize(16, 4, false), 0);
    // A resize that fails leaves the picture as it was.
    EXPECT_NE(picture.PictureResize(16, INT_MAX, true), 0);
    EXPECT_EQ(RgbBytes(picture), before);
    ASSERT_EQ(picture.PictureResize(16, 2, true), 0);
    // Stretching 4 rows to 2 keeps rows 1 and 3, counted from 0, without blending.
    EXPECT_EQ(RgbBytes(picture), before.substr(row, row) + before.substr(3 * row));
    EXPECT_EQ(picture.YDotsPerInch, 100);
}

TEST(Picture, TravelsThroughBitmapsPicturesAndTheClipboard) {
    for (const TQXIColorCount colorCount : {qxiccBlackWhite, qxiccColor16, qxiccTrueColor}) {
        TQXGraphic source;
        Scribble(source, 13, 5, colorCount);
        const std::string pixels = RgbBytes(source);
        int draws = 0;
        source.OnAfterDraw = [&](TObject*) { ++draws; };
        source.Assign(&source);

        TBitmap bitmap;
        bitmap.Assign(&source);
        // There is one draw in all, so assigning the picture to itself added none.
        EXPECT_EQ(draws, 1);
        TPicture held;
        held.Graphic = &source;
        Clipboard().Assign(&source);
        TPicture pasted;
        pasted.Assign(&Clipboard());
        EXPECT_EQ(pasted.Graphic->ClassName(), "TQXGraphic");
        // The copies are compared only after their source is emptied, so they have to hold pixels
        // of their own.
        source.Clear();

        for (TPersistent* from : std::initializer_list<TPersistent*>{
                 &bitmap, held.Graphic, pasted.Graphic, &Clipboard()}) {
            TQXGraphic copy;
            copy.Assign(from);
            EXPECT_EQ(RgbBytes(copy), pixels) << from->ClassName();
            copy.Assign(&source);
            EXPECT_TRUE(copy.Empty && copy.LastError == 0);
        }
    }
    Clipboard().Clear();
    TQXGraphic picture;
    picture.Assign(&Clipboard());
    EXPECT_EQ(picture.LastError, errors::ClipboardFormatUnsupported);
    picture.AssignFromBitmapHandle(nullptr);
    EXPECT_EQ(picture.LastError, errors::BadBmp);
}

TEST(Picture, HandsOutTheRowsAndColoursOfABitmap) {
    const HBITMAP bitmap = DibSection::Create(9, 2, 4, *pColor16Palette);
    bitmap->SetPixel(0, 0, 6);
    DWORD infoSize = 0;
    DWORD imageSize = 0;
    ASSERT_EQ(TQXGraphic::cfGetDIBSizes(bitmap, infoSize, imageSize), 0);
    // 40 bytes of header and 16 colours of 4 bytes give 104. Nine 4-bit pixels take 5 bytes,
    // padded to 8, so two rows give 16.
    EXPECT_THAT((std::vector{infoSize, imageSize}), ElementsAre(104, 16));

    TQXGraphic picture;
    BITMAPINFO info;
    Bytes bits(imageSize);
    EXPECT_FALSE(picture.GetDIB(bitmap, info, std::span(bits).subspan(1)));
    ASSERT_TRUE(picture.GetDIB(bitmap, info, bits));
    // The bottom row comes first, so the top one starts at byte 8, with its first pixel in the
    // high nibble.
    EXPECT_EQ(bits[8], 0x60);
    EXPECT_EQ(info.bmiColors[6].rgbRed, 170);
}

// Lays out a DIB in one block: the header, then colour masks or palette, then the pixels. biSize
// is filled in here, so the cases leave it out.
HGLOBAL PackedDib(BITMAPINFOHEADER header, const Bytes& rest) {
    header.biSize = sizeof header;
    const auto* bytes = reinterpret_cast<const Byte*>(&header);
    Bytes block(bytes, bytes + sizeof header);
    Append(block, rest);
    return std::make_shared<Bytes>(block);
}

TEST(PackedDibs, AreDecoded) {
    constexpr TRgb R = 0xFF0000, B = 0x0000FF;
    // A negative height puts the top row first, so the first case gives red, then blue. In the
    // run-length case entry 0 is blue, entry 1 red, and the bottom row comes first: nine pixels of
    // 1, 0, 1, 0 and so on are cut to R, B, R, B. The jump moves one pixel right, leaving entry 0
    // there, and the literals 1, 1, 0 complete the top row as B, R, R, B.
    const struct {
        BITMAPINFOHEADER header;
        Bytes rest;
        std::vector<TRgb> pixels;
    } cases[] = {
        {{.biWidth = 1, .biHeight = -2, .biBitCount = 24}, {0, 0, 255, 0, 255, 0, 0, 0}, {R, B}},
        {{.biWidth = 2, .biHeight = 1, .biBitCount = 16}, {0x00, 0x7C, 0x1F, 0x00}, {R, B}},
        {{.biWidth = 1,
          .biHeight = 1,
          .biBitCount = 32,
          .biCompression = BI_BITFIELDS,
          .biSizeImage = 4},
         {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, /* pixel */ 255, 0, 0, 9},
         {R}},
        // A run that overshoots the row, the end of the line, a jump and three literal pixels.
        {{.biWidth = 4,
          .biHeight = 2,
          .biBitCount = 4,
          .biCompression = BI_RLE4,
          .biSizeImage = 14,
          .biClrUsed = 2},
         {255, 0, 0, 0, 0, 0, 255, 0, /* runs */ 9, 0x10, 0, 0, 0, 2, 1, 0, 0, 3, 0x11, 0x00, 0, 1},
         {B, R, R, B, R, B, R, B}},
    };
    for (const auto& [header, rest, expected] : cases) {
        TQXGraphic picture;
        picture.AssignFromDIBHandle(PackedDib(header, rest));
        const int width = picture.Width;
        std::vector<TRgb> pixels;
        for (int i = 0; i < width * picture.Height; ++i) {
            pixels.push_back(picture.GetRGB(i % width, i / width));
        }
        EXPECT_EQ(pixels, expected) << header.biBitCount << " bits";
    }
}

TEST(PackedDibs, AreRefusedWhenTheirSizesLie) {
    const BITMAPINFOHEADER headers[] = {
        {.biWidth = 100, .biHeight = 100, .biBitCount = 24},
        {.biWidth = INT_MAX, .biHeight = INT_MIN, .biBitCount = 32},
        {.biWidth = 1, .biHeight = 1, .biBitCount = 8, .biClrUsed = 300},
        {.biWidth = 1, .biHeight = 1, .biBitCount = 2},
        {.biWidth = 1,
         .biHeight = 9999,
         .biBitCount = 8,
         .biCompression = BI_RLE8,
         .biSizeImage = 9},
        {.biWidth = 1, .biHeight = 1, .biBitCount = 8, .biCompression = BI_RLE8, .biSizeImage = 0},
    };
    TQXGraphic picture;
    Scribble(picture, 3, 3, qxiccGray256);
    for (const BITMAPINFOHEADER& header : headers) {
        picture.AssignFromDIBHandle(PackedDib(header, Bytes(2000)));
        EXPECT_EQ(picture.LastError, errors::Failed);
        // A refused DIB leaves the earlier 3 x 3 picture in place, unlike a failed NewImage, which
        // empties it.
        EXPECT_EQ(picture.Width, 3);
    }
}

}  // namespace
}  // namespace marvix::test
