#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/Strings.h>

#include <optional>

namespace marvix::zmodem {

/// What the subpacket after ZFILE says. A number that the sender left out is 0.
struct FileInformation {
    AnsiString name;
    std::int64_t length = 0;
    std::optional<std::int64_t> modified;  ///< seconds since 1970
    std::int64_t fileCount = 0;
    std::int64_t bytesLeft = 0;  ///< of this file and those after it
};

[[nodiscard]] Bytes Format(const FileInformation& file);

/// Numbers are never negative, and one that is absurdly large stays large.
[[nodiscard]] FileInformation ParseFileInformation(ByteView data);

/// The last component of a name from the remote, whichever system's separators it has.
[[nodiscard]] AnsiString LastComponent(std::string_view name);

/// False for what names a folder, and for a name with control characters.
[[nodiscard]] bool IsAcceptableName(std::string_view name);

}  // namespace marvix::zmodem
