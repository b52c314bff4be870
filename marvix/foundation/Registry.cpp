// TQXRegistry: the operations on keys.

#include <marvix/foundation/UnitQXReg.h>
#include <marvix/platform/base/Scope.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr DWORD ReadAndWrite = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
constexpr DWORD OpenChain[] = {KEY_ALL_ACCESS, ReadAndWrite, KEY_READ};
constexpr DWORD CreateChain[] = {KEY_ALL_ACCESS, ReadAndWrite};

bool IsRelative(const AnsiString& key) {
    return !key.starts_with('\\');
}

AnsiString Bare(const AnsiString& key) {
    return IsRelative(key) ? key : key.substr(1);
}

HKEY FirstGranted(std::span<const DWORD> chain, decltype(RegOpenKeyEx) open, HKEY base,
                  const AnsiString& path) {
    for (const DWORD access : chain) {
        if (HKEY key = 0; open(base, path, access, key) == ERROR_SUCCESS) return key;
    }
    return 0;
}

[[noreturn]] void FailToCreate(const AnsiString& key) {
    throw ERegistryException("Failed to create key " + key);
}

// The whole source is read before anything is written, so a key can be copied into itself.
struct KeyCopy {
    KeyCopy(AnsiString keyName, HKEY source) : name(std::move(keyName)) {
        if (RegQueryInfoKey(source, content) != ERROR_SUCCESS) {
            throw ERegistryException("Failed to get data for '" + name + "'");
        }
        for (const AnsiString& subKey : content.subKeys) {
            subKeys.emplace_back(subKey,
                                 UniqueKey(FirstGranted(OpenChain, RegOpenKeyEx, source, subKey)));
        }
    }

    void WriteUnder(HKEY base) const {
        const UniqueKey key(FirstGranted(CreateChain, RegCreateKeyEx, base, Bare(name)));
        if (!key) FailToCreate(name);
        for (const RegistryValue& value : content.values) {
            if (RegSetValueEx(key, value) != ERROR_SUCCESS) {
                throw ERegistryException("Failed to set data for '" + value.name + "'");
            }
        }
        for (const KeyCopy& subKey : subKeys) subKey.WriteUnder(key);
    }

    AnsiString name;
    RegistryKeyContent content;
    std::vector<KeyCopy> subKeys;
};

}  // namespace

TQXRegistry::~TQXRegistry() {
    CloseKey();
}

void TQXRegistry::SetRootKey(HKEY value) {
    if (value == FRootKey) return;
    if (std::exchange(FCloseRootKey, false)) RegCloseKey(FRootKey);
    FRootKey = value;
    CloseKey();
}

HKEY TQXRegistry::GetBaseKey(bool relative) const {
    return relative && FCurrentKey != 0 ? FCurrentKey : FRootKey;
}

HKEY TQXRegistry::GetKey(const AnsiString& key) const {
    return FirstGranted(OpenChain, RegOpenKeyEx, GetBaseKey(IsRelative(key)), Bare(key));
}

HKEY TQXRegistry::CreateKeyHandle(const AnsiString& key) const {
    return FirstGranted(CreateChain, RegCreateKeyEx, GetBaseKey(IsRelative(key)), Bare(key));
}

bool TQXRegistry::InKey(const AnsiString& key, const std::function<void()>& work) {
    const UniqueKey opened(GetKey(key));
    if (!opened) return false;
    const ScopedValue current(FCurrentKey, opened);
    work();
    return true;
}

bool TQXRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    const HKEY opened = canCreate && !Bare(key).empty() ? CreateKeyHandle(key) : GetKey(key);
    if (opened == 0) return false;
    ChangeKey(opened, PathOf(key));
    return true;
}

AnsiString TQXRegistry::PathOf(const AnsiString& key) const {
    return IsRelative(key) && FCurrentKey != 0 ? FCurrentPath + '\\' + key : Bare(key);
}

void TQXRegistry::ChangeKey(HKEY value, const AnsiString& path) {
    CloseKey();
    FCurrentKey = value;
    FCurrentPath = path;
}

void TQXRegistry::CloseKey() {
    if (FCurrentKey == 0) return;
    if (!LazyWrite) RegFlushKey(FCurrentKey);
    RegCloseKey(std::exchange(FCurrentKey, 0));
    FCurrentPath.clear();
}

bool TQXRegistry::CreateKey(const AnsiString& key) {
    if (!UniqueKey(CreateKeyHandle(key))) FailToCreate(key);
    return true;
}

bool TQXRegistry::KeyExists(const AnsiString& key) const {
    return UniqueKey(GetKey(key)) != 0;
}

bool TQXRegistry::DeleteKey(const AnsiString& key) {
    // A key that cannot be deleted must not be emptied on the way to finding that out.
    const SystemError error = RegDeleteKey(GetBaseKey(IsRelative(key)), Bare(key));
    if (error != ERROR_KEY_HAS_CHILDREN) return error == ERROR_SUCCESS;
    InKey(key, [this] {
        for (const AnsiString& subKey : Content().subKeys) DeleteKey(subKey);
    });
    return RegDeleteKey(GetBaseKey(IsRelative(key)), Bare(key)) == ERROR_SUCCESS;
}

void TQXRegistry::MoveKey(const AnsiString& oldName, const AnsiString& newName, bool deleteOld) {
    const UniqueKey source(GetKey(oldName));
    if (!source || KeyExists(newName)) return;
    KeyCopy copy(newName, source);
    copy.WriteUnder(GetBaseKey(IsRelative(newName)));
    if (!deleteOld) return;
    DeleteKey(oldName);
    if (KeyExists(newName)) return;
    // A copy inside the old key has just gone with it, and so may the current key.
    copy.name = PathOf(newName);
    copy.WriteUnder(FRootKey);
}

RegistryKeyContent TQXRegistry::Content() const {
    RegistryKeyContent content;
    return RegQueryInfoKey(FCurrentKey, content) == ERROR_SUCCESS ? content : RegistryKeyContent();
}

bool TQXRegistry::GetKeyInfo(TRegKeyInfo& value) const {
    value = {};
    RegistryKeyContent content;
    if (RegQueryInfoKey(FCurrentKey, content) != ERROR_SUCCESS) return false;

    const auto widen = [](int& longest, const auto& item) {
        longest = std::max(longest, static_cast<int>(item.size()));
    };
    value.NumSubKeys = static_cast<int>(content.subKeys.size());
    value.NumValues = static_cast<int>(content.values.size());
    value.FileTime = content.lastWriteTime;
    for (const AnsiString& subKey : content.subKeys) widen(value.MaxSubKeyLen, subKey);
    for (const RegistryValue& each : content.values) {
        widen(value.MaxValueLen, each.name);
        widen(value.MaxDataLen, each.data);
    }
    return true;
}

void TQXRegistry::GetKeyNames(TStrings& strings) const {
    strings.Clear();
    for (const AnsiString& subKey : Content().subKeys) strings.Add(subKey);
}

void TQXRegistry::GetValueNames(TStrings& strings) const {
    strings.Clear();
    for (const RegistryValue& value : Content().values) strings.Add(value.name);
}

bool TQXRegistry::HasSubKeys() const {
    return !Content().subKeys.empty();
}

bool TQXRegistry::SaveKey(const AnsiString& key, const AnsiString& fileName) {
    return RegSaveKey(UniqueKey(GetKey(key)), fileName) == ERROR_SUCCESS;
}

bool TQXRegistry::RestoreKey(const AnsiString& key, const AnsiString& fileName) {
    return RegRestoreKey(UniqueKey(GetKey(key)), fileName) == ERROR_SUCCESS;
}

bool TQXRegistry::ReplaceKey(const AnsiString& key, const AnsiString& fileName,
                             const AnsiString& backUpFileName) {
    return RegReplaceKey(GetBaseKey(IsRelative(key)), Bare(key), fileName, backUpFileName) ==
           ERROR_SUCCESS;
}

bool TQXRegistry::LoadKey(const AnsiString& key, const AnsiString& fileName) {
    return RegLoadKey(FRootKey, Bare(key), fileName) == ERROR_SUCCESS;
}

bool TQXRegistry::UnLoadKey(const AnsiString& key) {
    return RegUnLoadKey(FRootKey, Bare(key)) == ERROR_SUCCESS;
}

bool TQXRegistry::RegistryConnect(const AnsiString& uncName) {
    HKEY remote = 0;
    if (RegConnectRegistry(uncName, FRootKey, remote) != ERROR_SUCCESS) return false;
    SetRootKey(remote);
    FCloseRootKey = true;
    return true;
}

}  // namespace marvix
