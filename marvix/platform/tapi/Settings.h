#pragma once

// The telephony layer's corner of the registry, which is the user's.

#include <marvix/platform/registry/Registry.h>

namespace marvix {

inline constexpr const char* LocationKey = R"(Software\Marvix\Telephony\Location)";
inline constexpr const char* ModemsKey = R"(Software\Marvix\Telephony\Modems)";

[[nodiscard]] inline std::optional<Bytes> ReadSetting(const char* path, const AnsiString& name) {
    HKEY opened = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, opened)) return std::nullopt;
    const UniqueKey key(opened);
    RegistryValue value;
    if (RegQueryValueEx(key, name, value)) return std::nullopt;
    return value.data;
}

[[nodiscard]] inline bool WriteSetting(const char* path, const RegistryValue& value) {
    HKEY opened = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_READ | KEY_SET_VALUE, opened)) return false;
    return RegSetValueEx(UniqueKey(opened), value) == ERROR_SUCCESS;
}

}  // namespace marvix
