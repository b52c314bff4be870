/*
 * Finds files by exact name or by mask. FindFiles splits the mask into folder and pattern, lists
 * the folder, keeps the names that MatchesMask accepts and has FindFile look up the details of
 * each. A name that cannot be looked up, such as a file deleted after the listing or a link to
 * nothing, is left out of the result.
 */
#include <marvix/platform/base/Scope.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/FileSearch.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace marvix {
namespace {

std::vector<WideString> NamesIn(const std::string& folder) {
    std::vector<WideString> names;
    const CHandle<DIR, closedir> listing(opendir(folder.empty() ? "." : folder.c_str()));
    // A folder that cannot be opened leaves the listing null and gives no names, just as an empty
    // one would.
    while (const dirent* entry = listing ? readdir(listing.get()) : nullptr) {
        // To every other call, a name with a backslash would be a path to some other file.
        if (!std::strchr(entry->d_name, '\\')) names.emplace_back(entry->d_name);
    }
    return names;
}

}  // namespace

std::optional<FoundFile> FindFile(const WideString& name) {
    const auto path = HostPath(name);
    const WideString lastComponent = name.substr(FolderLength(name));
    struct stat status {};
    // A name that ends in a separator has no last component, so it finds nothing even when the
    // folder exists.
    if (!path || lastComponent.empty() || stat(path->c_str(), &status) != 0) return std::nullopt;
    const DWORD attributes = S_ISREG(status.st_mode)   ? FILE_ATTRIBUTE_ARCHIVE
                             : S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                                       : FILE_ATTRIBUTE_DEVICE;
    return FoundFile{lastComponent, attributes, status.st_size, status.st_mtime};
}

std::vector<FoundFile> FindFiles(const WideString& mask) {
    std::vector<FoundFile> found;
    const auto add = [&](const WideString& name) {
        if (auto file = FindFile(name)) {
            file->name = name.substr(FolderLength(mask));  // "*" has no drive, though "a:b" matches
            found.push_back(std::move(*file));
        }
    };
    // Not FolderLength: to the host, a drive letter is the start of a name.
    const std::size_t split = mask.find_last_of(u"/\\") + 1;
    // When the mask has no separator, npos + 1 has wrapped to 0: the folder is empty, which
    // NamesIn lists as ".", and the whole mask is the pattern.
    const WideString folder = mask.substr(0, split);
    const WideString pattern = mask.substr(split);
    if (pattern.find_first_of(u"*?") == pattern.npos) {
        add(mask);
    } else if (const auto path = HostPath(folder)) {
        for (const WideString& name : NamesIn(*path)) {
            if (MatchesMask(name, pattern)) add(folder + name);
        }
    }
    // The host lists names in no fixed order. Names that differ only in case tie on the first key,
    // so the second decides between them and the order stays the same on every call.
    std::ranges::sort(found, {}, [](const FoundFile& file) {
        return std::pair<std::u16string, std::u16string>(WideUpperCase(file.name), file.name);
    });
    return found;
}

bool MatchesMask(const WideString& name, const WideString& mask) {
    const WideString text = WideUpperCase(name);
    const WideString pattern = WideUpperCase(mask);
    // The loop below would accept "a.b" for "*.", with the star taking all of it and the dot
    // matching the end. Names that hold a dot are therefore turned away here, unless the dot is
    // their last character.
    if (pattern.ends_with(u"*.") && text.find(u'.') != text.npos && !text.ends_with(u'.'))
        return false;

    // reached[i]: the pattern so far can stand for the first i characters of the text.
    std::vector<bool> reached(text.size() + 1);
    reached[0] = true;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        const char16_t token = pattern[p];
        // For "*.*" and "README", the star reaches every position, this dot keeps only the end,
        // and the last star stays there: a match.
        const bool optionalDot =
            token == u'.' && pattern.find_first_not_of(u"*?", p + 1) == pattern.npos;
        std::vector<bool> next(reached.size());
        for (std::size_t i = 0; i < reached.size(); ++i) {
            if (!reached[i]) continue;
            const bool atEnd = i == text.size();
            if (token == u'*') {
                std::fill(next.begin() + static_cast<std::ptrdiff_t>(i), next.end(), true);
            } else if (token == u'?') {
                // At a dot the "?" stands for nothing, so "a?.txt" matches "a.txt" but "a?b" does
                // not match "a.b".
                next[atEnd || text[i] == u'.' ? i : i + 1] = true;
            } else if (atEnd ? optionalDot : text[i] == token) {
                next[atEnd ? i : i + 1] = true;
            }
        }
        reached = std::move(next);
    }
    // Matching a mere beginning of the text is not enough: only its full length counts.
    return reached.back();
}

}  // namespace marvix
