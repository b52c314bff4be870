/*
 * Takes names apart and puts them together in the platform's own notation, where either slash
 * separates, and turns them into host paths. Most of this works on the text alone. IsSameFile and
 * GetTempPath also ask the file system, and take an error there as a "no" instead of raising it.
 */
#include <marvix/platform/base/System.h>
#include <marvix/platform/files/FileNames.h>

#include <algorithm>
#include <filesystem>

namespace marvix {
namespace {

constexpr std::u16string_view Separators = u"/\\";

bool StartsWithDrive(std::u16string_view name) {
    return name.size() >= 2 && name[1] == u':' && (name[0] | 0x20) >= u'a' &&
           (name[0] | 0x20) <= u'z';
}

}  // namespace

std::size_t FolderLength(std::u16string_view name) {
    const std::size_t separator = name.find_last_of(Separators);
    if (separator != name.npos) return separator + 1;
    // Without a separator, a drive alone is the folder: "c:x" gives 2, while "c:\x" has already
    // given 3.
    return StartsWithDrive(name) ? 2 : 0;
}

WideString WithTrailingSeparator(WideString folder) {
    if (folder.empty() || Separators.find(folder.back()) != Separators.npos) return folder;
    // "c:" becomes "c:\" and "a\b" becomes "a\b\", but a bare "a" shows no style and becomes "a/".
    const bool backslashes = folder.find(u'/') == folder.npos && FolderLength(folder) > 0;
    folder += backslashes ? u'\\' : u'/';
    return folder;
}

WideString NameForCall(const WideString& name, bool isUnicode) {
    return isUnicode ? name : WideString(name.ToAnsi());
}

std::optional<std::string> HostPath(const WideString& name) {
    // The host's calls end a name at its first zero, and so would reach a different file.
    if (name.find(u'\0') != name.npos) return std::nullopt;
    std::string path = name.ToAnsi();
    std::ranges::replace(path, '\\', '/');
    return path;
}

bool IsSameFile(const WideString& name, const WideString& other) {
    std::error_code ignored;
    return std::filesystem::equivalent(HostPath(name).value_or(""), HostPath(other).value_or(""),
                                       ignored);
}

WideString GetTempPath() {
    std::filesystem::path folder = GetEnvironmentVariable("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    std::error_code ignored;
    if (!is_directory(folder, ignored)) {
        folder = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    }
    return WithTrailingSeparator(folder.string());
}

}  // namespace marvix
