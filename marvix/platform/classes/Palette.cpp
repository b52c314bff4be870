#include <marvix/platform/classes/Palette.h>

#include <map>

namespace marvix {
namespace {

struct Palette {
    static Palette& Instance() {
        static Palette palette;
        return palette;
    }

    std::vector<TPaletteEntry> entries;
    std::map<AnsiString, Bytes> bitmaps;
};

}  // namespace

void RegisterComponents(const AnsiString& page, std::initializer_list<TComponentClass> classes) {
    auto& entries = Palette::Instance().entries;
    for (const TComponentClass& added : classes) {
        std::erase_if(entries,
                      [&](const auto& old) { return old.Class.ClassName == added.ClassName; });
        entries.push_back({page, added, {}});
    }
}

void AddBitmapResource(const AnsiString& name, Bytes bmpFile) {
    Palette::Instance().bitmaps[name] = std::move(bmpFile);
}

std::vector<TPaletteEntry> ComponentPalette() {
    auto [entries, bitmaps] = Palette::Instance();
    for (TPaletteEntry& entry : entries) entry.Bitmap = bitmaps[UpperCase(entry.Class.ClassName)];
    return entries;
}

}  // namespace marvix
