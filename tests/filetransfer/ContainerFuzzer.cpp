// Reads and expands the input as a container. Nothing may appear outside the chosen folder.

#include <marvix/filetransfer/UnitQXFile.h>

#include <tests/support/Files.h>

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marvix;
    const test::ScratchFolder folder;
    const std::string container = folder.Write("container", ByteView(data, size));
    std::filesystem::create_directory(folder / "out");

    const test::FullDiskAt limit(100000);  // a few bytes can rightly stand for gigabytes
    for (const char* password : {"", "sesame"}) {
        QXFile file;
        file.Compress.Password = password;
        WideString name;
        int userValue = 0;
        int originalSize = 0;
        const int info = file.FileCompGetInfo(container, name, userValue, originalSize);
        if (file.FileCompExpand(container, folder / "out", "") == 0 && info != 0) std::abort();
    }
    if (folder.Names().size() != 2) std::abort();
    return 0;
}
