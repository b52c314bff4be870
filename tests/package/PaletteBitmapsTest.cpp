#include <marvix/package/Package.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/platform/drawing/BmpFormat.h>

#include <tests/support/Testing.h>

#include <set>

namespace marvix::test {
namespace {

TEST(PaletteBitmaps, EveryComponentHasOneOfItsOwn) {
    RegisterPackage();
    ASSERT_THAT(ComponentPalette(), Not(IsEmpty()));
    std::set<Bytes> seen;
    for (const TPaletteEntry& entry : ComponentPalette()) {
        SCOPED_TRACE(entry.Class.ClassName);
        EXPECT_TRUE(seen.insert(entry.Bitmap).second);
        const HBITMAP bitmap = ReadBmpFile(entry.Bitmap);
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(bitmap->Width() == 24 && bitmap->Height() == 24);
        EXPECT_EQ(bitmap->RgbOf(bitmap->Pixel(0, 23)), 0xFF00FFU) << "the transparent colour";
        for (int i = 0; i < 24 * 24; ++i) {
            ASSERT_LT(bitmap->Pixel(i % 24, i / 24), bitmap->Palette().palNumEntries)
                << "a short row or an unknown ink in row " << i / 24;
        }
    }
}

}  // namespace
}  // namespace marvix::test
