#include <marvix/foundation/Errors.h>
#include <marvix/foundation/FileList.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/FileSearch.h>

#include <optional>

namespace marvix {
namespace {

constexpr std::u16string_view EntrySeparators = u"|\r\n";

// Repeats are real entries, so a few digits could otherwise ask for all of the machine's memory.
constexpr std::size_t MaxEntries = 1'000'000;

WideString TakeEntry(std::u16string_view& files) {
    const WideString entry(files.substr(0, files.find_first_of(EntrySeparators)));
    files.remove_prefix(entry.size());
    files.remove_prefix(files.starts_with(u"\r\n") ? 2 : files.empty() ? 0 : 1);
    return entry;
}

// Cuts ">N" off the entry. None when what follows the ">" is no count.
std::optional<int> TakeRepeatCount(WideString& entry) {
    const std::size_t mark = entry.find(u'>');
    if (mark == entry.npos) return 1;
    const AnsiString digits = WideString(entry.substr(mark + 1)).ToAnsi();
    entry.resize(mark);
    return digits.starts_with('-') ? std::nullopt : ParseInteger(digits);
}

int AddMatches(const WideString& mask, int count, bool strict, TDynamicFileList& list) {
    const std::vector<FoundFile> matches = FindFiles(mask);
    if (strict && matches.empty()) return errors::FileNotFound;
    for (const FoundFile& match : matches) {
        if (!gfIsFile(match.attributes)) continue;
        if (match.size == 0) {
            if (strict) return errors::FileEmpty;
            continue;
        }
        if (list.size() + count > MaxEntries) return errors::InvalidArgument;
        list.insert(list.end(), count,
                    {gfExtractFilePath(mask) + match.name, static_cast<int>(match.size)});
    }
    return 0;
}

}  // namespace

int gfPopulateFileList(const WideString& files, TDynamicFileList& list, bool strict, bool isUnicode,
                       bool allowRepeat) {
    list.clear();
    if (files.empty() || files.find_first_of(EntrySeparators) == 0) return errors::InvalidArgument;

    std::optional<WideString> defaultFolder;
    for (std::u16string_view rest = files; !rest.empty();) {
        WideString entry = TakeEntry(rest);
        const std::optional<int> count = allowRepeat ? TakeRepeatCount(entry) : 1;
        if (!count) return errors::InvalidArgument;

        if (!defaultFolder) defaultFolder = gfExtractFilePath(entry);
        if (FolderLength(entry) == 0) entry = *defaultFolder + entry;
        if (const int error = AddMatches(NameForCall(entry, isUnicode), *count, strict, list)) {
            list.clear();
            return error;
        }
    }
    return list.empty() ? errors::FileNotFound : 0;
}

WideString gfExtractFilePath(const WideString& fileName) {
    return fileName.substr(0, FolderLength(fileName));
}

}  // namespace marvix
