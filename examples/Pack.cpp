/*
 * Compresses a file into a container or expands one, each as a subcommand that makes a single
 * library call and hands its error code to Check.
 */
#include <marvix/filetransfer/UnitQXFile.h>

#include "CommandLine.h"

#include <filesystem>
#include <iostream>

using namespace marvix;

int main(int argc, char** argv) {
    QXFile file;
    file.OnFileCompProgress = [](TObject*, TFileCompOperation, int percent) {
        // The carriage return makes each percentage overwrite the last one; 100 ends the line.
        std::cout << '\r' << percent << (percent < 100 ? "%" : "%\n") << std::flush;
    };

    std::string source;
    std::string dest;
    Command program("Compresses a file into a container, and expands it again.");
    program.Subcommand("compress", "Make a container")
        .Argument("SOURCE", source, "The file to compress")
        .Argument("DEST", dest, "The container to write")
        .Does([&] { Check(file.FileCompCompress(source, 0, "", dest)); });
    program.Subcommand("expand", "Get the file out of a container")
        .Argument("SOURCE", source, "The container")
        .Argument("DEST", dest, "The file to write")
        .Does([&] {
            // Made absolute so that a bare name has a folder too: "out.txt" run in /tmp splits
            // into "/tmp" and "out.txt".
            const auto path = std::filesystem::absolute(dest);
            Check(
                file.FileCompExpand(source, path.parent_path().string(), path.filename().string()));
        });
    return program.Run(argc, argv);
}
