/*
 * Gives tests a temporary folder that vanishes with its object, helpers to read and write whole
 * files, repeatable random bytes and a simulated full disk. Errors in reading or writing are
 * thrown, not returned.
 */
#include <tests/support/Files.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

namespace marvix::test {
namespace {

namespace fs = std::filesystem;

std::size_t ExchangeFileSizeLimit(std::size_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes; the hard one stays, so the old value can be set again later.
    const rlim_t previous = std::exchange(limit.rlim_cur, bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    return previous;
}

}  // namespace

ScratchFolder::ScratchFolder() : FPath(fs::temp_directory_path() / "marvix-XXXXXX") {
    // mkdtemp fills in the six X in FPath itself.
    if (!mkdtemp(FPath.data())) throw std::runtime_error("Cannot create " + FPath);
}

ScratchFolder::~ScratchFolder() {
    // A destructor must not throw, so a failed removal is passed over.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

std::string ScratchFolder::Write(const std::string& name, ByteView content) const {
    const fs::path path = *this / name;
    create_directories(path.parent_path());
    // The flush brings a write error out here; left to the stream's destructor it would go
    // unnoticed.
    if (!(std::ofstream(path, std::ios::binary) << AsText(content) << std::flush)) {
        throw std::runtime_error("Cannot write " + path.string());
    }
    return path;
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FPath))
        names.push_back(entry.path().filename());
    // A directory is listed in no fixed order.
    std::ranges::sort(names);
    return names;
}

Bytes ReadBytes(const std::string& path) {
    Bytes bytes(fs::file_size(path));
    if (!std::ifstream(path, std::ios::binary)
             .read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) {
        throw std::runtime_error("Cannot read " + path);
    }
    return bytes;
}

std::string ReadText(const std::string& path) {
    return std::string(AsText(ReadBytes(path)));
}

bool Exists(const std::string& path) {
    return fs::exists(path);
}

Bytes RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (Byte& byte : bytes) byte = static_cast<Byte>(random());
    return bytes;
}

Bytes Joined(std::initializer_list<ByteView> parts) {
    Bytes whole;
    for (const ByteView part : parts) Append(whole, part);
    return whole;
}

FullDiskAt::FullDiskAt(std::size_t bytes) : FPrevious(ExchangeFileSizeLimit(bytes)) {
    // Ignoring the signal makes a write past the limit fail with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
}

FullDiskAt::~FullDiskAt() {
    ExchangeFileSizeLimit(FPrevious);
}

}  // namespace marvix::test
