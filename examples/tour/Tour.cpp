#include <marvix/foundation/UnitQXCommon.h>

#include <examples/CommandLine.h>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    std::string folder;
    return Command("A tour of the components, on the embedded exchange and the virtual clock.")
        .Argument("FOLDER", folder, "Where the tour leaves its files")
        .Does([&] {
            std::filesystem::create_directories(folder);
            std::cout << "Marvix Tools " << marvix::PackageVersion << '\n';
        })
        .Run(argc, argv);
}
