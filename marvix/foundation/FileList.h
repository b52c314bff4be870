#pragma once

#include <marvix/platform/base/Strings.h>

#include <vector>

namespace marvix {

struct TFileList {
    WideString FileName;  ///< with the folder as its entry gave or inherited it
    int Size = 0;         ///< the low 32 bits
};

using TDynamicFileList = std::vector<TFileList>;

/// Finds the files that `files` names: names and wildcard masks, separated by "|" or line breaks.
/// An entry without a folder is looked for in the folder of the first entry.
///
/// With `strict`, an entry that matches nothing (errors::FileNotFound) and an empty file
/// (errors::FileEmpty) fail the whole list; otherwise they are passed over. With `allowRepeat`,
/// "ring.wav>3" lists the file three times. Success means that at least one file is listed.
[[nodiscard]] int gfPopulateFileList(const WideString& files, TDynamicFileList& list, bool strict,
                                     bool isUnicode, bool allowRepeat);

/// The folder part of a name, with its separator; empty when there is none.
[[nodiscard]] WideString gfExtractFilePath(const WideString& fileName);

/// Whether something with these attributes counts as a file, unlike a folder or a device.
[[nodiscard]] constexpr bool gfIsFile(unsigned attributes) {
    return (attributes & 0x1A7) != 0;  // read-only, hidden, system, archive, normal or temporary
}

}  // namespace marvix
