#pragma once

#include <marvix/platform/base/System.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

namespace marvix {

inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;  ///< every regular file
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;   ///< also pipes and sockets

struct FoundFile {
    WideString name;  ///< without its folder
    DWORD attributes = 0;
    std::int64_t size = 0;
    std::time_t lastWriteTime = 0;
};

/// What has exactly this name, if anything does.
[[nodiscard]] std::optional<FoundFile> FindFile(const WideString& name);

/// What matches `mask`, sorted by name. Wildcards may stand in its last component, which then
/// ignores case; a mask without any names one file, as it would for File::Open.
[[nodiscard]] std::vector<FoundFile> FindFiles(const WideString& mask);

/// "*" is any run of characters. "?" is one character, or none at a dot or at the end. A dot that
/// only wildcards follow also matches the end, so "*.*" is every name and "*." those without a dot.
[[nodiscard]] bool MatchesMask(const WideString& name, const WideString& mask);

}  // namespace marvix
