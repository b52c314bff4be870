// Stands in for libFuzzer: runs the files of a corpus folder through a fuzzer once.

#include <tests/support/Files.h>

#include <filesystem>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int inputs = 0;
    for (const char* folder : std::span(argv, argc).subspan(1)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::cout << entry.path().filename().string() << std::endl;
            const marvix::Bytes input = marvix::test::ReadBytes(entry.path());
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++inputs;
        }
    }
    return inputs > 0 ? 0 : 1;
}
