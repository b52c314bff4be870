#pragma once

// The registry: a tree of keys with typed values under each root key, kept in one SQLite file per
// root. Names ignore case, every call is atomic, and any number of processes may use it at once.
//
// The current user's file is in $XDG_DATA_HOME/marvix and the other roots' in /var/lib/marvix,
// unless MARVIX_REGISTRY or SetRegistryFolder names one folder for all. A file that the user may
// not write opens with KEY_READ only.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/System.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace marvix {

/// 0 is no key.
using HKEY = std::uintptr_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;

inline constexpr DWORD KEY_SET_VALUE = 0x00002;
inline constexpr DWORD KEY_CREATE_SUB_KEY = 0x00004;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr SystemError ERROR_BADDB = 1009;
inline constexpr SystemError ERROR_KEY_DELETED = 1018;
inline constexpr SystemError ERROR_KEY_HAS_CHILDREN = 1020;

/// In units of 100 ns since 1601-01-01 UTC.
using FILETIME = std::uint64_t;

struct RegistryValue {
    AnsiString name;  ///< empty for the key's unnamed value
    DWORD type = REG_NONE;
    Bytes data;
};

struct RegistryKeyContent {
    std::vector<AnsiString> subKeys;    ///< sorted
    std::vector<RegistryValue> values;  ///< in the order they were added
    FILETIME lastWriteTime = 0;
};

/// Holds for the keys that are opened from now on. The empty name restores the default.
void SetRegistryFolder(const AnsiString& folder);

/// `path` is a chain of names joined by "\"; the empty one opens `base` again.
[[nodiscard]] SystemError RegOpenKeyEx(HKEY base, const AnsiString& path, DWORD access, HKEY& key);
[[nodiscard]] SystemError RegCreateKeyEx(HKEY base, const AnsiString& path, DWORD access,
                                         HKEY& key);
void RegCloseKey(HKEY key);

/// Returns once the key's changes are on the disk.
SystemError RegFlushKey(HKEY key);

/// ERROR_KEY_HAS_CHILDREN when nothing but its subkeys is in the way. A root is never deleted, nor
/// is the top key of a loaded file.
[[nodiscard]] SystemError RegDeleteKey(HKEY base, const AnsiString& path);
[[nodiscard]] SystemError RegQueryInfoKey(HKEY key, RegistryKeyContent& content);

[[nodiscard]] SystemError RegQueryValueEx(HKEY key, const AnsiString& name, RegistryValue& value);
[[nodiscard]] SystemError RegSetValueEx(HKEY key, const RegistryValue& value);
[[nodiscard]] SystemError RegDeleteValue(HKEY key, const AnsiString& name);

/// Writes the key and all below it to a new file.
[[nodiscard]] SystemError RegSaveKey(HKEY key, const AnsiString& fileName);

/// Replaces the key's values and subkeys by those of a saved file.
[[nodiscard]] SystemError RegRestoreKey(HKEY key, const AnsiString& fileName);

/// Saves the key to `backUpFileName`, then restores it from `fileName`.
[[nodiscard]] SystemError RegReplaceKey(HKEY base, const AnsiString& path,
                                        const AnsiString& fileName,
                                        const AnsiString& backUpFileName);

/// Makes a saved file appear as a new subkey of a root key. Changes to it go to that file.
[[nodiscard]] SystemError RegLoadKey(HKEY root, const AnsiString& name, const AnsiString& fileName);
[[nodiscard]] SystemError RegUnLoadKey(HKEY root, const AnsiString& name);

/// Only this computer, which has the empty name, can be reached.
[[nodiscard]] SystemError RegConnectRegistry(const AnsiString& computer, HKEY root, HKEY& key);

/// Owns an open key.
class UniqueKey {
public:
    explicit UniqueKey(HKEY key) : FKey(key) {}
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;
    ~UniqueKey() { RegCloseKey(FKey); }

    operator HKEY() const { return FKey; }

private:
    HKEY FKey;
};

}  // namespace marvix
