/*
 * Tests the loading, saving, appending and validating of TIFF pages against other programs. Shell
 * commands make a file in a scratch folder, often in.tif; the page object loads it, and its pixels
 * are compared with those that tiff2rgba decodes. In the other direction pages are filled with
 * noise, saved or appended to a stream, and examined with tiffdump, tiffinfo or tiff2rgba. Other
 * tests spoil bytes, tags or links in a file, and expect a certain error code and, for failed
 * writes, unchanged data.
 */
#include <marvix/foundation/FileStream.h>

#include <tests/imaging/Pictures.h>
#include <tests/support/Process.h>

#include <tiffio.h>

namespace marvix::test {
namespace {

Bytes ContentOf(const TMemoryStream& stream) {
    return {stream.Memory().begin(), stream.Memory().end()};
}

/// Where the first directory of a little-endian file has its entry for a tag.
std::size_t EntryOf(ByteView file, int tag) {
    // The header keeps the directory's offset at byte 4. A directory is a 2-byte count, then
    // 12-byte entries that begin with their tag and keep their value at byte 8.
    const auto directory = LoadLittleEndian<DWORD>(file, 4);
    for (int i = 0; i < LoadLittleEndian<WORD>(file, directory); ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (LoadLittleEndian<WORD>(file, entry) == tag) return entry;
    }
    throw std::runtime_error("no tag " + std::to_string(tag));
}

/// Drops a tag that the tools insist on writing, by giving it a number that means nothing.
Bytes WithoutTag(Bytes file, int tag) {
    StoreLittleEndian<WORD>(file, EntryOf(file, tag), 65000);
    return file;
}

// googletest makes the fixture anew for each test, so the folder and the page start fresh. Within
// a test they are shared: Load and Scribble replace what the page holds, and Saved and AppendTo
// write whatever it holds at that moment.
class Tiff : public testing::Test {
protected:
    /// Runs shell commands in the folder. `rose` there is ImageMagick on its sample picture, and
    /// `pdl` is Ghostscript on a small drawing.
    std::string Shell(const std::string& commands) {
        // With set -e the first command that fails ends the script, so later ones do not go on
        // with an in.tif left by an earlier call.
        const std::string tools = R"(set -e
            rose() { convert rose: -units PixelsPerInch -density 200 "$@"; }
            pdl() { gs -q -r200 -g333x90 -o in.tif "$@" -c '1 0 0 setrgbcolor 20 10 15 0 360 arc
                    fill 0 setgray 0 0 moveto 120 30 lineto stroke showpage'; }
        )";
        return OutputOf({"sh", "-c", tools + commands}, {.folder = folder.Path()});
    }

    // One strip of up to 100000 rows, uncompressed and without alpha, puts the whole picture right
    // after the 8-byte header, in the same order as RgbBytes.
    std::string PixelsSeenByLibtiff(const std::string& name) {
        Shell("tiff2rgba -n -c none -r 100000 " + name + " seen.tif");
        const Bytes file = ReadBytes(folder / "seen.tif");
        const auto size = LoadLittleEndian<DWORD>(file, EntryOf(file, TIFFTAG_STRIPBYTECOUNTS) + 8);
        return std::string(AsText(file).substr(8, size));
    }

    int Load(Bytes file, int number = 1) {
        TMemoryStream stream(std::move(file));
        return page.LoadPageFromStream(&stream, number);
    }

    int Load(const std::string& name, int number = 1) {
        return Load(ReadBytes(folder / name), number);
    }

    Bytes Saved() {
        TMemoryStream stream;
        EXPECT_EQ(page.cfSaveToStream(&stream, 1, 1), 0);
        return ContentOf(stream);
    }

    // The position is set first because it tells where the file begins, not where the page goes.
    // The last argument is the total number of pages, written as 3 whatever the stream holds.
    int AppendTo(TStream& stream, int number, StreamOffset start = 0) {
        stream.Position = start;
        return page.AppendToStream(&stream, number, 3);
    }

    /// Three fax pages of 10, 20 and 30 lines; the second has normal resolution.
    Bytes ThreePages() {
        TMemoryStream stream;
        // The first call finds an empty stream and begins the file. The third page stays in the
        // page object afterwards, and a test goes on to append it.
        for (int number = 1; number <= 3; ++number) {
            Scribble(page, 1728, 10 * number, qxiccBlackWhite, number == 2 ? 100 : 200);
            page.Compression = qxitcMR;
            page.PageName = "page " + std::to_string(number);
            EXPECT_EQ(AppendTo(stream, number), 0);
        }
        return ContentOf(stream);
    }

    ScratchFolder folder;
    TTIFFGraphic page;
};

TEST_F(Tiff, PagesOfOtherProgramsLoadWithThePixelsThatLibtiffSees) {
    Shell(R"(rose -monochrome -depth 1 -compress none bw.tif
             rose -colorspace gray -depth 4 -compress none grey4.tif
             rose -colorspace gray -depth 8 -compress none grey8.tif
             rose -compress none rgb.tif
             rose -colors 200 -depth 8 ppm:- | convert - -units PixelsPerInch -density 200 -compress none -type palette map8.tif
             for f in bw grey4 grey8; do cp $f.tif $f-white.tif; tiffset -s 262 0 $f-white.tif; done)");
    // Forms without an equal go to a wider one: a two-colour palette loads as 16 colours, and
    // 16-bit gray as true colour. Plain run-length fax coding (tiffcrle) and one-dimensional Group
    // 3 both count as qxitcMH, and Deflate under either of its codes as qxitcZLib.
    const struct {
        const char* making;
        TQXIColorCount colorCount;
        TQXITIFFCompression compression;
    } cases[] = {
        {"cp bw.tif in.tif", qxiccBlackWhite, qxitcNone},
        {"tiffcp -B -f lsb2msb -r 7 -c packbits bw-white.tif in.tif", qxiccBlackWhite,
         qxitcPackbits},
        {"tiffcp -c g3:1d:fill -r 1 bw-white.tif in.tif", qxiccBlackWhite, qxitcMH},
        {"tiffcp -B -f lsb2msb -c g3:2d bw-white.tif in.tif", qxiccBlackWhite, qxitcMR},
        {"tiffcp -8 -c g4 -r 9 bw-white.tif in.tif", qxiccBlackWhite, qxitcMMR},
        {"tiffcp -c g4 -t -w 32 -l 16 bw-white.tif in.tif", qxiccBlackWhite, qxitcMMR},
        {"tiffcp -c packbits -t -w 32 -l 16 bw-white.tif in.tif", qxiccBlackWhite, qxitcPackbits},
        {"tiffcp -c g4 bw-white.tif in.tif; tiffset -s 274 4 in.tif", qxiccBlackWhite, qxitcMMR},
        {"tiffcp -t -w 32 -l 16 bw.tif in.tif", qxiccBlackWhite, qxitcNone},
        {"cp grey4.tif in.tif", qxiccGray16, qxitcNone},
        {"cp grey4-white.tif in.tif", qxiccGray16, qxitcNone},
        {"tiffcp -c packbits -t -w 32 -l 16 grey4-white.tif in.tif", qxiccGray16, qxitcPackbits},
        {"cp grey8-white.tif in.tif", qxiccGray256, qxitcNone},
        {"tiffcp -c packbits -t -w 32 -l 16 grey8-white.tif in.tif", qxiccGray256, qxitcPackbits},
        {"tiffcp -c jpeg -r 16 grey8.tif in.tif", qxiccGray256, qxitcJPEG},
        {"rose -colorspace gray -resize 3x9000! -compress none tall.tif;"
         "tiffcp -c packbits -r 5000 tall.tif in.tif",
         qxiccGray256, qxitcPackbits},
        {"tiffcp -B map8.tif in.tif", qxiccColor256, qxitcNone},
        {"rose -colors 16 -type palette -depth 4 -compress rle in.tif", qxiccColor16,
         qxitcPackbits},
        {"rose -colors 2 -type palette -depth 1 -compress none in.tif", qxiccColor16, qxitcNone},
        {"tiffcp -c zip:2 -r 5 rgb.tif in.tif; tiffset -s 259 32946 in.tif", qxiccTrueColor,
         qxitcZLib},
        {"tiffcp -c zip:2 -r 5 rgb.tif in.tif", qxiccTrueColor, qxitcZLib},
        {"rose -monochrome -depth 1 -compress zip in.tif", qxiccBlackWhite, qxitcZLib},
        {"tiffcp -p separate rgb.tif in.tif", qxiccTrueColor, qxitcNone},
        {"tiffcp -c jpeg -r 16 rgb.tif in.tif", qxiccTrueColor, qxitcJPEG},
        {"rose -alpha on -compress none in.tif", qxiccTrueColor, qxitcNone},
        {"rose -depth 16 -define tiff:endian=msb -compress none in.tif", qxiccTrueColor, qxitcNone},
        {"rose -colorspace gray -depth 16 -compress none in.tif", qxiccTrueColor, qxitcNone},
        {"pdl -sDEVICE=tiffcrle", qxiccBlackWhite, qxitcMH},
        {"pdl -sDEVICE=tiffg3 -dFillOrder=2", qxiccBlackWhite, qxitcMH},
        {"pdl -sDEVICE=tiffg32d", qxiccBlackWhite, qxitcMR},
        {"pdl -sDEVICE=tiffg4", qxiccBlackWhite, qxitcMMR},
        {"pdl -sDEVICE=tiff32nc", qxiccTrueColor, qxitcNone},
    };
    for (const auto& [making, colorCount, compression] : cases) {
        SCOPED_TRACE(making);
        Shell(making);
        EXPECT_EQ(Load("in.tif"), 0);
        EXPECT_EQ(page.ColorCount, colorCount);
        EXPECT_EQ(page.Compression, compression);
        EXPECT_EQ(page.XDotsPerInch, 200);
        EXPECT_TRUE(RgbBytes(page) == PixelsSeenByLibtiff("in.tif"));
    }
}

// No program at hand writes this coding, so the library itself does.
TEST_F(Tiff, WordAlignedRunLengthsLoad) {
    // The leading :: picks libtiff's own function over the one of the same name in marvix.
    TIFF* const tif = ::TIFFOpen((folder / "in.tif").c_str(), "w");
    for (const auto& [tag, value] : {std::pair{TIFFTAG_IMAGEWIDTH, 16},
                                     {TIFFTAG_IMAGELENGTH, 3},
                                     {TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLEW}}) {
        TIFFSetField(tif, tag, value);
    }
    for (const int tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) TIFFSetField(tif, tag, 200.0);
    Byte rows[] = {0x0F, 0x00, 0xF0, 0x01, 0x00, 0xFF};
    TIFFWriteEncodedStrip(tif, 0, rows, sizeof rows);
    ::TIFFClose(tif);

    ASSERT_EQ(Load("in.tif"), 0);
    EXPECT_EQ(page.Compression, qxitcMH);
    // The coding takes zeros as white, while a loaded page keeps white as 1, so 0x0F arrives as
    // 0xF0.
    EXPECT_EQ(page.GetScanLine(0)[0], 0xF0);
    EXPECT_EQ(RgbBytes(page), PixelsSeenByLibtiff("in.tif"));
}

TEST_F(Tiff, AFaxCodedPageHasWhiteZerosWhateverItClaims) {
    for (const std::string layout : {"", "-t -w 32 -l 16"}) {
        Shell("pdl -sDEVICE=tiffg4; tiffcp " + layout + " in.tif fax.tif");
        const std::string pixels = PixelsSeenByLibtiff("fax.tif");
        // Tag 262 now claims that zero is black. The expected pixels were taken before, so they do
        // not depend on that claim.
        Shell("tiffset -s 262 1 fax.tif");
        ASSERT_EQ(Load("fax.tif"), 0);
        EXPECT_TRUE(RgbBytes(page) == pixels) << layout;
    }
}

TEST_F(Tiff, PagesThatCannotBeLoadedGiveTheirCodeQuietly) {
    Shell("rose -compress none rgb.tif; pdl -sDEVICE=tiffg4; mv in.tif fax.tif");
    // The code tells kinds of failure apart. A readable form that is not supported, such as LZW,
    // gives BadTiff; plain pixels relabelled as Deflate, with tag 259 as 32946 or 8, give Failed;
    // a width (tag 256) of two billion gives OutOfMemory.
    const std::pair<const char*, int> cases[] = {
        {": >in.tif", errors::TiffRead},
        {"head -c 500 rgb.tif >in.tif", errors::TiffRead},
        {"cp rgb.tif in.tif; tiffset -u 282 in.tif", errors::TiffRead},
        {"tiffcp -c lzw rgb.tif in.tif", errors::BadTiff},
        {"rose -colorspace gray -depth 2 -compress none in.tif", errors::BadTiff},
        {"rose -colorspace gray -alpha on -depth 4 -compress none in.tif", errors::BadTiff},
        {"rose -colorspace gray -depth 16 -compress rle -define tiff:tile-geometry=32x32 in.tif",
         errors::BadTiff},
        {"cp fax.tif in.tif; tiffset -s 258 8 in.tif", errors::BadTiff},
        {"rose -depth 32 -compress none in.tif", errors::TiffRead},
        {"cp rgb.tif in.tif; tiffset -s 259 32946 in.tif", errors::Failed},
        {"cp rgb.tif in.tif; tiffset -s 259 8 in.tif", errors::Failed},
        {"cp fax.tif in.tif; tiffset -s 256 2000000000 in.tif", errors::OutOfMemory},
        {"head -c -10 fax.tif >in.tif", errors::TiffRead},
    };
    for (const auto& [making, code] : cases) {
        Shell(making);
        // libtiff prints its messages to stderr by default, and a failed load must not let them
        // through.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load("in.tif"), code) << making;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // Pages count from 1 and the file has one. 65537 less 1 is 65536, which cut to 16 bits would
    // be 0 and load the first page.
    for (const int number : {0, 2, 65537}) EXPECT_EQ(Load("rgb.tif", number), errors::FileOpen);
    EXPECT_EQ(Load("rgb.tif"), 0);
}

TEST_F(Tiff, TagsThatLibtiffWouldGuessAreRequired) {
    Scribble(page, 8, 2, qxiccColor256);
    EXPECT_EQ(Load(WithoutTag(Saved(), TIFFTAG_COLORMAP)), errors::TiffRead);

    Scribble(page, 1728, 2, qxiccBlackWhite);
    // libtiff takes a missing compression tag to mean uncompressed data; here both loading and
    // validation refuse the page instead.
    TMemoryStream stream(WithoutTag(Saved(), TIFFTAG_COMPRESSION));
    EXPECT_EQ(page.LoadPageFromStream(&stream, 1), errors::TiffRead);
    TDynamicPagesToBeSentArray pages;
    int count = 0;
    EXPECT_EQ(page.ValidateTIFF(&stream, count, 1, 1, pages, false, false), errors::TiffRead);
}

TEST_F(Tiff, APageOnItsSideIsNotMirrored) {
    Shell("pdl -sDEVICE=tiffg4");
    const std::string stored = PixelsSeenByLibtiff("in.tif");
    // Orientation 6 means a page turned by a quarter. Its rows are kept as stored, neither turned
    // nor mirrored.
    Shell("tiffset -s 274 6 in.tif");
    ASSERT_EQ(Load("in.tif"), 0);
    EXPECT_TRUE(RgbBytes(page) == stored);
}

TEST_F(Tiff, DamageInAFaxCostsOnlyItsLines) {
    Scribble(page, 1728, 20, qxiccBlackWhite);
    page.Compression = qxitcMH;
    const std::string pixels = RgbBytes(page);
    Bytes file = Saved();
    std::fill_n(&file[file.size() / 2], 4, 0xFF);
    ASSERT_EQ(Load(file), 0);
    EXPECT_FALSE(RgbBytes(page) == pixels);
    EXPECT_TRUE(RgbBytes(page).starts_with(pixels.substr(0, pixels.size() * 2 / 5)));
    EXPECT_TRUE(RgbBytes(page).ends_with(pixels.substr(pixels.size() * 3 / 5)));
}

TEST_F(Tiff, LibtiffReadsEveryCodingThatWeWrite) {
    for (int depth = 0; depth < 6; ++depth) {
        for (int coding = 0; coding < 7; ++coding) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << ", coding " << coding);
            const auto colorCount = TQXIColorCount(depth);
            const auto compression = TQXITIFFCompression(coding);
            Scribble(page, 37, 21, colorCount, 100);
            page.Compression = compression;
            const std::string pixels = RgbBytes(page);
            TMemoryStream stream;
            page.SaveToStream(&stream);

            const bool isFax = compression >= qxitcMH && compression <= qxitcMMR;
            const bool isJpeg = compression == qxitcJPEG;
            // Fax codings take black and white only, and JPEG only 256 grays or true colour. Any
            // other pairing with them has to fail and leave the stream empty.
            if ((isFax && colorCount != qxiccBlackWhite) ||
                (isJpeg && colorCount != qxiccGray256 && colorCount != qxiccTrueColor)) {
                EXPECT_EQ(page.LastError, errors::TiffWrite);
                EXPECT_EQ(stream.Size, 0);
                continue;
            }
            folder.Write("out.tif", stream.Memory());
            const std::string seen = PixelsSeenByLibtiff("out.tif");
            // JPEG loses detail, so its file is not compared with the pixels before saving, only
            // with what libtiff decodes from it.
            EXPECT_TRUE(isJpeg || seen == pixels);
            ASSERT_EQ(Load("out.tif"), 0);
            EXPECT_TRUE(RgbBytes(page) == seen);
            EXPECT_EQ(page.ColorCount, colorCount);
            EXPECT_EQ(page.Compression, compression);
        }
    }
}

TEST_F(Tiff, DeflateIsReadUnderEitherCodeAndWrittenUnderTheOlder) {
    Shell("rose -compress zip in.tif");
    ASSERT_EQ(Load("in.tif"), 0);
    folder.Write("out.tif", Saved());
    EXPECT_THAT(Shell("tiffdump out.tif"), HasSubstr("(259) SHORT (3) 1<32946>"));
}

TEST_F(Tiff, APaletteOfItsOwnDoesNotChangeHowAPageLooks) {
    // Entry 0 is white here, the reverse of the standard palette, so bits written without regard
    // to it would come out inverted.
    const TMaxLogPalette whiteFirst{PaletteVersion, 2, {{{255, 255, 255}, {0, 0, 0}}}};
    for (const auto& [colorCount, palette] :
         {std::pair{qxiccBlackWhite, &whiteFirst}, {qxiccGray16, pColor16Palette}}) {
        page.NewImage(9, 2, colorCount, palette, 0, 0);
        page.SetPaletteIndex(3, 1, 1);
        folder.Write("out.tif", Saved());
        EXPECT_EQ(PixelsSeenByLibtiff("out.tif"), RgbBytes(page));
    }
}

TEST_F(Tiff, ASavedFaxPageIsOneStripInFrontOfItsDirectory) {
    page.NewImage(1728, 5000, qxiccBlackWhite, nullptr, 200, 100);
    page.Compression = qxitcMH;
    const Bytes file = Saved();
    folder.Write("out.tif", file);
    const std::string dump = Shell("tiffdump out.tif");
    // Tag 262 says that zero is white, 292 that the coding is one-dimensional, and 296 that
    // resolution is per inch. Tag 273 puts the strip at byte 8, right behind the header, and 278
    // gives it all 5000 rows. Tag 297 counts pages from 0, so page 1 of 1 is written as 0 1.
    for (const char* line :
         {"(254) LONG (4) 1<2>", "(259) SHORT (3) 1<3>", "(262) SHORT (3) 1<0>",
          "(266) SHORT (3) 1<1>", "(273) LONG (4) 1<8>", "(278) SHORT (3) 1<5000>",
          "(283) RATIONAL (5) 1<100>", "(292) LONG (4) 1<0>", "(296) SHORT (3) 1<2>",
          "(297) SHORT (3) 2<0 1>"}) {
        EXPECT_THAT(dump, HasSubstr(line));
    }
    const auto size = LoadLittleEndian<DWORD>(file, EntryOf(file, TIFFTAG_STRIPBYTECOUNTS) + 8);
    // The directory starts at the next even offset: a strip of 5 bytes ends at 13 and gives 14,
    // and one of 6 bytes ends at 14 and gives 14 too.
    EXPECT_EQ(LoadLittleEndian<DWORD>(file, 4), (8 + size + 1) / 2 * 2);
}

TEST_F(Tiff, TextTagsAreWrittenAsUtf16AndReadInBothForms) {
    for (const std::string form : {"-L", "-B", "-8 -B"}) {
        SCOPED_TRACE(form);
        Shell("rose -compress none a.tif; tiffset -s 315 Ab a.tif; tiffcp " + form +
              " a.tif in.tif");
        ASSERT_EQ(Load("in.tif"), 0);
        EXPECT_EQ(page.Artist, "Ab");

        // In UTF-16 this letter is stored as 00 01, so a reader that stopped at the first zero
        // byte would find no text.
        page.PageName = "\u0100";
        page.ImageDescription = "\u05E9\u05DC\u05D5\u05DD \U0001F4E0";
        page.PrivateTagData = {1, 0, 2, 0, 0, 3, 4, 5, 6};
        TMemoryStream stream(ReadBytes(folder / "in.tif"));
        ASSERT_EQ(AppendTo(stream, 2), 0);
        folder.Write("out.tif", stream.Memory());
        const std::string dump = Shell("tiffdump out.tif");
        // Two letters and the ending zero, two bytes each, make 6. The low byte comes first even
        // in a big-endian file, since values of type BYTE are not swapped.
        EXPECT_THAT(dump, HasSubstr("(315) BYTE (1) 6<0x41 00 0x62 00 00 00>"));
        EXPECT_THAT(dump, HasSubstr("(285) BYTE (1) 4<00 0x1 00 00>"));
        EXPECT_THAT(dump, HasSubstr("(0xff30) UNDEFINED (7) 9<0x1 00 0x2 00 00 0x3 0x4 0x5 0x6>"));

        TTIFFGraphic loaded;
        stream.Position = 0;
        ASSERT_EQ(loaded.LoadPageFromStream(&stream, 2), 0);
        EXPECT_EQ(loaded.PageName, page.PageName);
        EXPECT_EQ(loaded.ImageDescription, page.ImageDescription);
        EXPECT_EQ(loaded.PrivateTagData, page.PrivateTagData);
        // Page 1 has neither tag, so loading it has to clear the values of page 2 out of the
        // object.
        ASSERT_EQ(loaded.LoadPageFromStream(&stream, 1), 0);
        EXPECT_TRUE(loaded.PageName.empty() && loaded.PrivateTagLength == 0);
        loaded.Assign(&page);
        EXPECT_EQ(loaded.PageName, page.PageName);
        loaded.NewImage(1, 1, qxiccGray16, nullptr, 0, 0);
        EXPECT_EQ(loaded.PageName, "");
    }
}

TEST_F(Tiff, SingleTagsAreReadBySelector) {
    Scribble(page, 8, 1, qxiccBlackWhite);
    page.Software = "1";
    page.Artist = "2";
    page.DocumentName = "3";
    page.PageName = "4";
    page.ImageDescription = "5";
    page.PrivateTagData = {7, 8};
    TMemoryStream stream(Saved());
    WideString text;
    int length = 0;
    Bytes data;
    // Selectors 1 to 5 follow the order of the assignments above. The text is kept from one call
    // to the next, so for 7 and 10 the check shows only that it still reads 5.
    for (const int selector : {1, 2, 3, 4, 5, 7, 10}) {
        EXPECT_EQ(page.ReadTiffTAG(&stream, 1, selector, text, length, data), 0);
        EXPECT_EQ(text, std::to_string(std::min(selector, 5)));
    }
    EXPECT_EQ(length, 2);
    EXPECT_THAT(data, ElementsAre(7, 8));
    for (const int number : {0, 2}) {
        EXPECT_EQ(page.ReadTiffTAG(&stream, number, 1, text, length, data),
                  errors::InvalidArgument);
    }
}

TEST_F(Tiff, AFileBeginsAtThePositionOfItsStream) {
    TMemoryStream stream(Bytes{1, 2, 3});
    for (int number = 1; number <= 2; ++number) {
        Scribble(page, 20, number, qxiccGray256);
        page.Artist = "me";
        ASSERT_EQ(AppendTo(stream, number, 3), 0);
    }
    EXPECT_THAT(stream.Memory().first(3), ElementsAre(1, 2, 3));
    // Without the three bytes in front, the file has to be valid by itself, so its offsets count
    // from its own beginning. The second page is shown as 1-3, since the tag counts from 0.
    folder.Write("out.tif", stream.Memory().subspan(3));
    EXPECT_THAT(Shell("tiffinfo out.tif"), HasSubstr("Page Number: 1-3"));

    stream.Position = 3;
    int count = 0;
    EXPECT_EQ(page.GetImageCount(&stream, count), 0);
    EXPECT_EQ(count, 2);
    // The position is not set again, so GetImageCount has to leave it at the start of the file.
    EXPECT_EQ(page.LoadPageFromStream(&stream, 1), 0);
    EXPECT_TRUE(page.Height == 1 && page.Artist == "me");
    // No TIFF header stands at byte 0, so counting fails there, and so does appending.
    stream.Position = 0;
    EXPECT_EQ(page.GetImageCount(&stream, count), errors::TiffRead);
    EXPECT_EQ(AppendTo(stream, 3), errors::TiffWrite);
}

TEST_F(Tiff, AChainOfDirectoriesThatLoopsEnds) {
    Bytes file = ThreePages();
    const auto first = LoadLittleEndian<DWORD>(file, 4);
    std::size_t link = 4;
    // After its count and entries each directory keeps the offset of the next, and 0 ends the
    // chain. The loop leaves link at the place of that 0, which is then pointed back to the first
    // page.
    while (const auto directory = LoadLittleEndian<DWORD>(file, link)) {
        link = directory + 2 + 12 * LoadLittleEndian<WORD>(file, directory);
    }
    StoreLittleEndian<DWORD>(file, link, first);

    TMemoryStream stream(file);
    int count = 0;
    EXPECT_EQ(page.GetImageCount(&stream, count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Load(file, 4), errors::FileOpen);
    // With no end to hang a new directory on, appending fails and leaves the stream unchanged.
    EXPECT_EQ(AppendTo(stream, 4), errors::TiffWrite);
    EXPECT_EQ(ContentOf(stream), file);
}

TEST_F(Tiff, AFullDiskLeavesTheEarlierPagesIntact) {
    const Bytes before = ThreePages();
    TMemoryStream roomy(before);
    ASSERT_EQ(AppendTo(roomy, 4), 0);
    const std::size_t needed = roomy.Memory().size();

    // In the pixels, in the values of the directory, and in its last byte.
    for (const std::size_t limit : {before.size() + 100, needed - 200, needed - 1}) {
        int error = 0;
        TQXFileStream file(folder.Write("out.tif", before), fmOpenReadWrite, error);
        {
            // The limit is in force inside this block only, so the append after it succeeds with
            // the same stream and page.
            const FullDiskAt full(limit);
            EXPECT_EQ(AppendTo(file, 4), errors::TiffWrite);
        }
        EXPECT_TRUE(ReadBytes(folder / "out.tif") == before);
        EXPECT_EQ(AppendTo(file, 4), 0);
    }
}

TEST_F(Tiff, AFailedSaveLeavesTheFormerFileIntact) {
    Bytes before{1, 2, 3};
    Append(before, ThreePages());
    TMemoryStream stream(before);
    stream.Position = 3;
    Scribble(page, 8, 2, qxiccTrueColor);
    page.Compression = qxitcMH;
    EXPECT_EQ(page.cfSaveToStream(&stream, 1, 1), errors::TiffWrite);
    EXPECT_TRUE(ContentOf(stream) == before);
}

TEST_F(Tiff, AnApplicationKeepsLibtiffToItself) {
    static int reports = 0;
    const TIFFErrorHandler count = [](const char*, const char*, va_list) { ++reports; };
    // Both handlers are replaced while the captures are set up. Each call returns the former
    // handler, which is put back when restore goes out of scope.
    const Finally restore(
        [errors = TIFFSetErrorHandler(count), warnings = TIFFSetWarningHandler(count)] {
            TIFFSetErrorHandler(errors);
            TIFFSetWarningHandler(warnings);
        });
    Scribble(page, 8, 1, qxiccBlackWhite);
    page.PrivateTagData = {1};
    const Bytes file = Saved();
    EXPECT_EQ(Load(file), 0);
    EXPECT_NE(Load(Bytes(file.begin(), file.begin() + 20)), 0);
    EXPECT_EQ(reports, 0);

    ::TIFFClose(::TIFFOpen(folder.Write("out.tif", file).c_str(), "r"));
    // This one report shows that the counting handlers were in place, so the 0 before it means
    // that loading and saving were silent.
    EXPECT_EQ(reports, 1) << "a warning of the tag that is unknown there";
}

TEST_F(Tiff, RangesOfPagesAreListedForSending) {
    TMemoryStream stream(ThreePages());
    TDynamicPagesToBeSentArray pages;
    int count = 0;
    EXPECT_EQ(page.ValidateTIFF(&stream, count, 1, 1, pages, true, true), 0);
    EXPECT_EQ(page.ValidateTIFF(&stream, count, 2, -1, pages, true, false), 0);
    EXPECT_EQ(count, 2);

    // The range 1 to 5 is refused only after its 3 existing pages were gone through; the others
    // are refused with a count of 0.
    for (const auto& [first, last, examined] :
         {std::tuple{1, 5, 3}, {4, -1, 0}, {0, 1, 0}, {2, 1, 0}, {1, -2, 0}}) {
        EXPECT_EQ(page.ValidateTIFF(&stream, count, first, last, pages, false, false),
                  errors::InvalidArgument);
        EXPECT_EQ(count, examined);
    }
    // The second call added to the list of the first, and the refused ones added nothing. Each
    // entry starts with the vertical resolution and the page number.
    EXPECT_EQ(pages, (TDynamicPagesToBeSentArray{{200, 1, 1}, {100, 2, 0}, {200, 3, 0}}));
}

TEST_F(Tiff, TheFirstBrokenFaxRuleGivesItsCode) {
    const Bytes good = ThreePages();
    // Cases with two faults show the order of the checks: width, bits per sample, resolution. With
    // tag 296 as 3, resolution is per centimetre: 78.74 x 2.54 = 200 and 39.37 x 2.54 = 100 pass,
    // while 80 x 2.54 = 203 does not. PackBits and Deflate pass although they are no fax codings.
    const std::pair<const char*, int> cases[] = {
        {"set2 256 1727; set2 258 8", errors::TiffFaxWidth},
        {"set2 258 8; set2 282 204", errors::TiffFaxBitsPerSample},
        {"set2 277 3; set2 282 204", errors::TiffFaxBitsPerSample},
        {"set2 282 204", errors::TiffFaxResolution},
        {"set2 283 196", errors::TiffFaxResolution},
        {"set2 296 3; set2 282 80; set2 283 39.37", errors::TiffFaxResolution},
        {"set2 296 3; set2 282 78.74; set2 283 39.37", 0},
        {"tiffset -d 1 -u 283 in.tif", errors::TiffRead},
        {"tiffcp -c lzw in.tif x.tif; mv x.tif in.tif", errors::BadTiff},
        {"tiffcp -c packbits in.tif x.tif; mv x.tif in.tif", 0},
        {"tiffcp -c zip in.tif x.tif; mv x.tif in.tif", 0},
    };
    for (const auto& [change, code] : cases) {
        folder.Write("in.tif", good);
        // set2 changes directory 1, which is the second page, so validation has to go beyond the
        // first to find the fault.
        Shell(std::string("set2() { tiffset -d 1 -s $1 $2 in.tif; }; ") + change);
        TMemoryStream stream(ReadBytes(folder / "in.tif"));
        TDynamicPagesToBeSentArray pages;
        int count = 0;
        EXPECT_EQ(page.ValidateTIFF(&stream, count, 1, -1, pages, true, false), code) << change;
    }
}

TEST_F(Tiff, TextStartsAtItsPointInEitherDirection) {
    for (const bool rightToLeft : {false, true}) {
        page.NewImage(300, 60, qxiccBlackWhite, nullptr, 200, 200);
        page.Canvas->Font.Size = 18;
        page.cfWideTextOut(100, 10, "\u05E9\u05DC\u05D5\u05DD 12", rightToLeft);
        // The page is black, so the white background of the text shows where it stands.
        const int start = int(RgbBytes(page).find('\xFF') / 3);
        // Row 10 and column 100 in rows of 300 pixels give 3100. Right-to-left text starts one
        // pixel further on, at 3101, as the bool adds 1, and it too extends to the right of its
        // point.
        EXPECT_EQ(start, 10 * 300 + 100 + rightToLeft);
    }
}

}  // namespace
}  // namespace marvix::test
