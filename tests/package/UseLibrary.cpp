// Compiled once for each library: creates every component on the palette, and checks that stream
// positions are as wide as the command line says.

#include <marvix/foundation/UnitQXCommon.h>
#include <marvix/package/Package.h>
#include <marvix/platform/classes/Palette.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

using namespace marvix;

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::cerr << "Failed: " << what << '\n';
    std::exit(1);
}

void CreateEveryComponent() {
    RegisterPackage();
    TComponent form;
    for (const TPaletteEntry& entry : ComponentPalette()) {
        Require(entry.Class.Create(&form)->ClassName() == entry.Class.ClassName, "class name");
        std::cout << "Created " << entry.Class.ClassName << '\n';
    }
    Application.RunFor(1ms);
}

/// The bits of a position, going by whether a stream can be moved beyond 2 GiB.
int StreamPositionBits() {
    int error = 0;
    const auto file = TQXFileStream::CreateTemporary(
        (std::filesystem::temp_directory_path() / "marvix-wide").string(), ".tmp", error);
    Require(error == 0, "a temporary file");

    constexpr StreamOffset OneAndAHalfGiB = 3 << 29;
    Require(file->Seek(OneAndAHalfGiB, TSeekOrigin::soBeginning) == OneAndAHalfGiB, "first seek");
    const std::int64_t reached = file->Seek(OneAndAHalfGiB, TSeekOrigin::soCurrent);
    Require(reached == -1 || reached == std::int64_t{3} << 30, "a position that does not wrap");
    return reached == -1 ? 32 : 64;
}

}  // namespace

int main(int argc, char** argv) {
    Require(argc == 2, "usage: use-LIBRARY BITS");
    CreateEveryComponent();
    const int bits = StreamPositionBits();
    std::cout << "Stream positions have " << bits << " bits\n";
    Require(std::to_string(bits) == argv[1], "the width of stream positions");
}
