#pragma once

#include <marvix/platform/base/Bytes.h>

#include <string>

namespace marvix::test {

/// A new, empty folder that is removed with all that it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    [[nodiscard]] const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }

    /// Writes a file, making the folders on its way, and returns its path.
    std::string Write(const std::string& name, ByteView content) const;
    std::string Write(const std::string& name, std::string_view content) const {
        return Write(name, AsBytes(content));
    }

    /// The names of what it holds, sorted.
    [[nodiscard]] std::vector<std::string> Names() const;

private:
    std::string FPath;
};

/// These throw when the file cannot be read.
Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

bool Exists(const std::string& path);

Bytes RandomBytes(std::size_t count, unsigned seed = 1);

Bytes Joined(std::initializer_list<ByteView> parts);

/// While one exists, the disk is full for any file of this process that reaches `bytes`.
class FullDiskAt {
public:
    explicit FullDiskAt(std::size_t bytes);
    FullDiskAt(const FullDiskAt&) = delete;
    FullDiskAt& operator=(const FullDiskAt&) = delete;
    ~FullDiskAt();

private:
    std::size_t FPrevious;
};

}  // namespace marvix::test
