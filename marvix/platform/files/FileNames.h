#pragma once

// File names. "/" and "\" both separate folders; ":" does so only after a drive letter.

#include <marvix/platform/base/Strings.h>

#include <optional>

namespace marvix {

/// The length of the folder part of `name`, with its separator.
[[nodiscard]] std::size_t FolderLength(std::u16string_view name);

/// `folder` ending in a separator: "\" when it is written with those alone, else "/".
/// The empty name, which stands for the current folder, stays empty.
[[nodiscard]] WideString WithTrailingSeparator(WideString folder);

/// The name that a call receives. The 8-bit form of every call is its wide form with a name that
/// has passed through the system code page.
[[nodiscard]] WideString NameForCall(const WideString& name, bool isUnicode);

/// `name` as the host's own calls take it; none when it holds a zero character.
[[nodiscard]] std::optional<std::string> HostPath(const WideString& name);

/// Whether both names lead to one existing file, perhaps through links.
[[nodiscard]] bool IsSameFile(const WideString& name, const WideString& other);

/// The folder for temporary files, with its separator: $TMPDIR, else /tmp, and when that is no
/// folder, the one that holds the program.
[[nodiscard]] WideString GetTempPath();

}  // namespace marvix
