/*
 * Turns small pictures written as text into the bitmap resources of the components. Each character
 * of a picture is an ink, and its position in Inks is the palette index stored in the pixel, so
 * the ink string, the colour table and the drawings have to agree. Nothing happens until
 * AddPaletteBitmaps is called. It then goes through the table once, makes a 24 by 24 bitmap for
 * each drawing, encodes it as a BMP file and adds the bytes under the drawing's name.
 */
#include <marvix/package/PaletteBitmaps.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/platform/drawing/BmpFormat.h>

namespace marvix {
namespace {

// Width and height of every picture, in pixels. The row type, the bitmap and both loops take their
// size from it, so changing it means redrawing every picture.
constexpr int Side = 24;

// A form designer takes the colour of the bottom left pixel for transparent, so that is always ".".
constexpr std::string_view Inks = ".#wsgrpbcye";
// The colours stand in the order of Inks: "w" is at position 2 there, so its pixels get index 2,
// which is {255, 255, 255} here. A new ink needs its character and its colour at the same
// position. The number of entries comes from Inks.size(), so a colour added without a character is
// not counted. Eleven inks are in use, and an index of 4 bits has room for 16.
constexpr TMaxLogPalette InkColors{PaletteVersion,
                                   Inks.size(),
                                   {{
                                       {255, 0, 255},    // .  nothing
                                       {32, 32, 40},     // #  outline
                                       {255, 255, 255},  // w  white
                                       {200, 204, 212},  // s  silver
                                       {116, 122, 134},  // g  grey
                                       {208, 48, 40},    // r  red
                                       {244, 150, 140},  // p  pink
                                       {36, 92, 196},    // b  blue
                                       {168, 208, 248},  // c  cyan
                                       {252, 216, 88},   // y  yellow
                                       {56, 172, 80},    // e  emerald
                                   }}};

// One picture with the name of its resource. A further picture needs only another row in Drawings,
// as the loop in AddPaletteBitmaps takes whatever the table holds.
struct Drawing {
    // The name that the bitmap resource is added under, passed on just as it is written here.
    const char* resource;
    // The extra character in each row is for the zero that ends a string literal. A row must have
    // exactly 24 characters, all of them from Inks. A longer literal does not compile, but a
    // shorter one does: it is filled up with zeros, which Inks.find does not find, and the pixel
    // would be given the index -1.
    char rows[Side][Side + 1];
};

// clang-format off
constexpr Drawing Drawings[] = {
    {"QXPHONE", {
        "........................",
        "........................",
        "........................",
        "......############......",
        "....##rrrrrrrrrrrr##....",
        "..##rrppppppppppprrr##..",
        ".#rrrrrr########rrrrrr#.",
        ".#rrrrr#........#rrrrr#.",
        ".#rrrrr#.##..##.#rrrrr#.",
        ".#######.##..##.#######.",
        "........########........",
        ".......#rrrrrrrr#.......",
        "......#rrr####rrr#......",
        ".....#rrr#wwww#rrr#.....",
        "....#rrr#w#ww#w#rrr#....",
        "...#rrrr#wwwwww#rrrr#...",
        "...#rrrr#wwwwww#rrrr#...",
        "..#rrrrr#w#ww#w#rrrrr#..",
        "..#rrrrrr#wwww#rrrrrr#..",
        "..#rrrrrrr####rrrrrrr#..",
        "..####################..",
        "...###............###...",
        "........................",
        "........................",
    }},
    {"QXVOICE", {
        "........................",
        "........................",
        "...........##...........",
        "..........#s#.....bb....",
        ".........#ss#......bb...",
        "........#sss#.......bb..",
        ".......#ssss#..bb....b..",
        "......#sssss#...bb...bb.",
        ".######sssss#....b....b.",
        ".#ggg#wsssss#....bb...b.",
        ".#ggg#wsssss#.b...b...b.",
        ".#ggg#ssssss#.bb..b...b.",
        ".#ggg#ssssss#.bb..b...b.",
        ".#ggg#ssssss#.b...b...b.",
        ".#ggg#gsssss#....bb...b.",
        ".######gssss#....b....b.",
        "......#ggsss#...bb...bb.",
        ".......#ggss#..bb....b..",
        "........#ggs#.......bb..",
        ".........#gg#......bb...",
        "..........#g#.....bb....",
        "...........##...........",
        "........................",
        "........................",
    }},
    {"QXSERIALPORT", {
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        ".######################.",
        "#ssssssssssssssssssssss#",
        "#ss##################ss#",
        "#s#bbbbbbbbbbbbbbbbbb#s#",
        "#s#bbyybyybyybyybyybb#s#",
        "#s#bbyybyybyybyybyybb#s#",
        "#ss#bbbbbbbbbbbbbbbb#ss#",
        "#ss#bbyybyybbyybyybb#ss#",
        "#sss#byybyybbyybyyb#sss#",
        "#sss#bbbbbbbbbbbbbb#sss#",
        "#ssss##############ssss#",
        "#gggggggggggggggggggggg#",
        ".######################.",
        "........#gggggg#........",
        ".........#gggg#.........",
        "..........####..........",
        "...........##...........",
        "...........##...........",
        "........................",
    }},
    {"QXFAX", {
        "........................",
        ".........##########.....",
        ".........#wwwwwwww##....",
        ".........#wbbbbbww#w#...",
        ".........#wwwwwwww####..",
        ".........#wbbbbbbwwww#..",
        "..####...#wwwwwwwwwww#..",
        ".#gggg#..#wbbbbbbbbbw#..",
        ".#gggg#..#wwwwwwwwwww#..",
        "##gggg#################.",
        "##gggg#ssssssssssssssss#",
        "#s#gg#ss#########ssssss#",
        "#s#gg#ss#eeeeeee#ssrrss#",
        "#s#gg#ss#########ssrrss#",
        "#s#gg#sssssssssssssssss#",
        "#s#gg#ss##s##s##sssssss#",
        "##gggg#ssssssssssseeees#",
        "##gggg#s##s##s##sseeees#",
        "##gggg#ssssssssssssssss#",
        "#s####sssssssssssssssss#",
        ".######################.",
        "...##..............##...",
        "........................",
        "........................",
    }},
    {"QXFILE", {
        "........................",
        ".##########.............",
        ".#wwwwwwww##............",
        ".#wwwwwwww#w#...........",
        ".#wgggggww#ww#..........",
        ".#wwwwwwww#####..#......",
        ".#wggggggwwwww#..##.....",
        ".#wwwwwwww########e#....",
        ".#wggggggw#eeeeeeeee#...",
        ".#wwwwwwww#eeeeeeeeee#..",
        ".#wggggggw#eeeeeeeee#...",
        ".#wwwwwwww########e#....",
        ".#wggggggwwww##..##.....",
        ".#wwwwwwwwww###..#......",
        ".#wggggggww#b#########..",
        ".#wwwwwwww#bbbbbbbbbb#..",
        ".#wggggww#bbbbbbbbbbb#..",
        ".#wwwwwwww#bbbbbbbbbb#..",
        ".#wwwwwwwww#b#########..",
        ".#############..........",
        ".............#..........",
        "........................",
        "........................",
        "........................",
    }},
    {"QXWAVEEDITOR", {
        "........................",
        "..............rrrrr.....",
        "...............rrr......",
        ".######################.",
        ".#wwwwwccccccwwwrwwwww#.",
        ".#wwwwwccbcccwwwrwwwww#.",
        ".#wwwbwccbcbcwwwrwbwww#.",
        ".#wwwbwcbbcbcwwwrwbwww#.",
        ".#wwbbwcbbbbcwwbrwbbww#.",
        ".#wwbbbcbbbbbwwbrbbbww#.",
        ".#wbbbbbbbbbbwbbrbbbbw#.",
        ".#bbbbbbbbbbbbbbrbbbbb#.",
        ".#wbbbbbbbbbbwbbrbbbbw#.",
        ".#wwbbbcbbbbbwwbrbbbww#.",
        ".#wwbbwcbbbbcwwbrwbbww#.",
        ".#wwwbwcbbcbcwwwrwbwww#.",
        ".#wwwbwccbcbcwwwrwbwww#.",
        ".#wwwwwccbcccwwwrwwwww#.",
        ".#wwwwwccccccwwwrwwwww#.",
        ".######################.",
        "........................",
        "........................",
        "........................",
        "........................",
    }},
    {"QXSPEAK", {
        "........................",
        "........................",
        "....################....",
        "..##yyyyyyyyyyyyyyyy##..",
        ".#yyyyyyyyyyyyyyyyyyyy#.",
        ".#yyyyy##yyyyyyyyyyyyy#.",
        ".#yyyy####yyyyyyyyyyyy#.",
        ".#yyy##yy##yyy####yyyy#.",
        ".#yyy##yy##yyyyyy##yyy#.",
        ".#yyy######yyy#####yyy#.",
        ".#yyy##yy##yy##yy##yyy#.",
        ".#yyy##yy##yy##yy##yyy#.",
        ".#yyy##yy##yyy#####yyy#.",
        ".#yyyyyyyyyyyyyyyyyyyy#.",
        ".#yyyyyyyyyyyyyyyyyyyy#.",
        "..##yyyyyyyyyyyyyyyy##..",
        "....##yyyyy#########....",
        ".....#yyyy#.............",
        ".....#yyy#..............",
        "....#yy##...............",
        "...#y##.................",
        "...##...................",
        "........................",
        "........................",
    }},
    {"QXLISTEN", {
        "........................",
        "..........####..........",
        ".........#wwww#.........",
        "........#wgssgw#........",
        "...b....#ssssss#....b...",
        "..bb....#sgssgs#....bb..",
        "..b.....#ssssss#.....b..",
        "..b.....#sgssgs#.....b..",
        "..bb....#ssssss#....bb..",
        "...b....########....b...",
        "......#.#bbbbbb#.#......",
        "......#.#bbbbbb#.#......",
        "......#.#bbbbbb#.#......",
        "......#..#bbbb#..#......",
        ".......#..####..#.......",
        "........#......#........",
        ".........######.........",
        "...........##...........",
        "...........##...........",
        "...........##...........",
        ".......##########.......",
        "......#gggggggggg#......",
        "......############......",
        "........................",
    }},
};
// clang-format on

}  // namespace

// Adds the resources one by one in table order. If a bitmap cannot be made it throws, and the
// pictures before that one have been added by then.
void AddPaletteBitmaps() {
    for (const auto& [resource, rows] : Drawings) {
        // The bitmap has 4 bits for each pixel, so a pixel holds an index into InkColors and not a
        // colour. This is why the loops below can store the position of a character directly.
        const HBITMAP bitmap = DibSection::Create(Side, Side, 4, InkColors);
        // An empty handle means that the bitmap could not be made. It has to be caught here,
        // because the next lines draw through the handle.
        if (!bitmap) throw std::bad_alloc();
        // Row 0 of the drawing is y = 0 and its first character is x = 0. In QXPHONE the character
        // at row 3, column 6 is "#", which is at position 1 in Inks, so the call is SetPixel(6, 3,
        // 1). The bottom left pixel is the first character of row 23, which is the one that has to
        // stay ".".
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) bitmap->SetPixel(x, y, int(Inks.find(rows[y][x])));
        }
        // The pixels have to be complete at this point, since the file is written from the bitmap
        // as it now stands. The resource gets the bytes of a whole BMP file, palette included, and
        // not the bitmap handle.
        AddBitmapResource(resource, WriteBmpFile(*bitmap));
    }
}

}  // namespace marvix
