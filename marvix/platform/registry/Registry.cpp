/*
 * Implements the registry calls on top of hives, with one database file per root key. A call turns
 * its handle into a Key, walks a path from there with Descend if it has one, and leaves the work
 * to the hive; Try turns a thrown Failure into the returned code. Root handles work without being
 * opened, and their hive is opened anew for each call that uses them. Other handles live in the
 * shared state, holding their hive open, until RegCloseKey.
 */
#include <marvix/platform/files/File.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/registry/Hive.h>
#include <marvix/platform/registry/Registry.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace marvix {
namespace {

namespace fs = std::filesystem;
using registry::Failure;
using registry::Hive;

// The rights that reading does not include. Asking for a single one of them makes Open treat the
// request as writing.
constexpr DWORD WritingRights = KEY_ALL_ACCESS & ~KEY_READ;

// A resolved position in a hive. Copies share the hive and keep its connection open. The depth
// counts from the root key and runs on across a loaded file. Full access is the default, so root
// handles pass FindWritable.
struct Key {
    std::shared_ptr<Hive> hive;
    Hive::KeyId id = Hive::Root;
    DWORD access = KEY_ALL_ACCESS;
    int depth = 0;
};

// Handles count upwards and are not given out twice, so a closed one does not come to mean another
// key.
struct State {
    AnsiString folder;
    HKEY lastHandle = 0;
    std::map<HKEY, Key> keys;
};

// Gone only after a program's globals, which may close their keys as they go.
[[gnu::init_priority(101)]] State state;

// Catches Failure alone; other exceptions pass through to the caller.
SystemError Try(const std::function<void()>& call) try {
    call();
    return ERROR_SUCCESS;
} catch (const Failure& failure) {
    return failure.error;
}

void Require(bool condition, SystemError otherwise) {
    if (!condition) throw Failure{otherwise};
}

bool IsRoot(HKEY key) {
    return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS;
}

// A folder set by the program wins over MARVIX_REGISTRY, and that over the defaults. With
// HOME=/home/me and no XDG_DATA_HOME, the current user's keys are in /home/me/.local/share/marvix.
fs::path FolderOf(HKEY root) {
    if (!state.folder.empty()) return state.folder;
    if (const auto chosen = GetEnvironmentVariable("MARVIX_REGISTRY"); !chosen.empty())
        return chosen;
    if (root != HKEY_CURRENT_USER) return "/var/lib/marvix";
    const auto data = GetEnvironmentVariable("XDG_DATA_HOME");
    return (data.empty() ? GetEnvironmentVariable("HOME") + "/.local/share" : data) + "/marvix";
}

// Reading leaves no trace: until something is written, an empty hive in memory stands in.
std::shared_ptr<Hive> OpenRootHive(HKEY root, bool writing) {
    constexpr const char* Names[] = {"classes.db", "current-user.db", "machine.db", "users.db"};
    // The names stand in the order of the root handles, which follow one another:
    // HKEY_CURRENT_USER is one past HKEY_CLASSES_ROOT and gets the second name.
    const fs::path file = FolderOf(root) / Names[root - HKEY_CLASSES_ROOT];
    std::error_code ignored;
    if (!exists(file, ignored)) {
        if (!writing) return std::make_shared<Hive>(":memory:", true);
        create_directories(file.parent_path(), ignored);
        // Database opens existing files only. Appending creates the file without emptying one that
        // another process has made meanwhile. Errors are left to show when the hive is opened.
        const std::ofstream created(file, std::ios::app);
    }
    return std::make_shared<Hive>(file, true);
}

Key Find(HKEY handle, bool writing = false) {
    if (IsRoot(handle)) return {OpenRootHive(handle, writing)};
    const auto key = state.keys.find(handle);
    Require(key != state.keys.end(), ERROR_INVALID_HANDLE);
    return key->second;
}

Key FindWritable(HKEY handle) {
    Key key = Find(handle, true);
    Require(key.access & KEY_SET_VALUE, ERROR_ACCESS_DENIED);
    return key;
}

Key Descend(Key key, std::string_view path, bool create) {
    Require(!path.starts_with('\\'), ERROR_BAD_PATHNAME);
    while (!path.empty()) {
        const AnsiString name(path.substr(0, path.find('\\')));
        // The last name has no separator after it, hence the minimum. Of "a\b" the first round
        // removes two characters, the second only the one that is left.
        path.remove_prefix(std::min(name.size() + 1, path.size()));
        // Doubled and trailing separators give empty names, which are skipped and not created as
        // keys.
        if (name.empty()) continue;

        Require(++key.depth <= Hive::MaxDepth, ERROR_BAD_PATHNAME);
        auto child = key.hive->FindChild(key.id, name);
        Require(child || create, ERROR_FILE_NOT_FOUND);
        if (!child) child = key.hive->AddChild(key.id, name);
        key.id = child->id;
        // Loaded files are entered directly below a root key only. As the depth runs on inside
        // them, a file cannot lead into a further one, so no chain or ring of files can form.
        if (key.depth == 1 && !child->loadedFile.empty()) {
            key.hive = std::make_shared<Hive>(child->loadedFile, false);
            key.id = Hive::Root;
        }
    }
    return key;
}

SystemError Open(HKEY base, const AnsiString& path, DWORD access, bool create, HKEY& handle) {
    handle = 0;
    return Try([&] {
        const bool writing = (access & WritingRights) != 0;
        // The root's file is made when keys may be created or the root itself is opened for
        // writing. Opening a missing subkey for writing fails without leaving a file behind.
        Key key = Descend(Find(base, create || (writing && path.empty())), path, create);
        // Asked after the walk, which may have moved on to the hive of a loaded file.
        Require(!writing || !key.hive->IsReadOnly(), ERROR_ACCESS_DENIED);
        key.access = access;
        handle = ++state.lastHandle;
        state.keys.emplace(handle, std::move(key));
    });
}

// Absolute, since SQLite gives some plain names a meaning of their own.
std::string HivePath(const AnsiString& fileName) {
    const auto path = HostPath(fileName);
    Require(path && !path->empty(), ERROR_INVALID_NAME);
    std::error_code ignored;
    return fs::absolute(*path, ignored);
}

registry::Tree ReadSaved(const AnsiString& fileName) {
    return Hive(HivePath(fileName), false).ReadTree(Hive::Root);
}

// Reads the whole tree before touching the target, then creates the file and fills it as a new
// hive.
void Save(const Key& key, const AnsiString& fileName) {
    const registry::Tree tree = key.hive->ReadTree(key.id);
    const SystemError error =
        File().Open(fileName, FileAccess::Write, FileAccess::None, FileCreation::CreatePrivate);
    Require(error == ERROR_SUCCESS, error);
    try {
        Hive(HivePath(fileName), true).ReplaceTree(Hive::Root, tree);
    } catch (const Failure&) {
        // Removes the incomplete copy. The temporary Hive has been destroyed by now, and its
        // connection with it.
        DeleteFile(fileName);
        throw;
    }
}

}  // namespace

// Handles that are already open stay with their hives; root handles follow the new folder from the
// next call on.
void SetRegistryFolder(const AnsiString& folder) {
    state.folder = folder;
}

SystemError RegOpenKeyEx(HKEY base, const AnsiString& path, DWORD access, HKEY& key) {
    return Open(base, path, access, false, key);
}

SystemError RegCreateKeyEx(HKEY base, const AnsiString& path, DWORD access, HKEY& key) {
    return Open(base, path, access, true, key);
}

// Root and unknown handles are not in the map, so closing them does nothing.
void RegCloseKey(HKEY key) {
    state.keys.erase(key);
}

SystemError RegFlushKey(HKEY key) {
    return Try([&] { Find(key).hive->Flush(); });
}

SystemError RegDeleteKey(HKEY base, const AnsiString& path) {
    return Try([&] {
        const Key key = Descend(Find(base), path, false);
        // For a loaded key the walk ends at the root of its file, which RemoveLeaf refuses; such
        // keys go through RegUnLoadKey.
        key.hive->RemoveLeaf(key.id);
    });
}

SystemError RegQueryInfoKey(HKEY key, RegistryKeyContent& content) {
    return Try([&] {
        const Key found = Find(key);
        content = found.hive->Content(found.id);
    });
}

SystemError RegQueryValueEx(HKEY key, const AnsiString& name, RegistryValue& value) {
    return Try([&] {
        const Key found = Find(key);
        value = found.hive->Value(found.id, name);
    });
}

SystemError RegSetValueEx(HKEY key, const RegistryValue& value) {
    return Try([&] {
        const Key found = FindWritable(key);
        found.hive->SetValue(found.id, value);
    });
}

SystemError RegDeleteValue(HKEY key, const AnsiString& name) {
    return Try([&] {
        const Key found = FindWritable(key);
        found.hive->DeleteValue(found.id, name);
    });
}

SystemError RegSaveKey(HKEY key, const AnsiString& fileName) {
    return Try([&] { Save(Find(key), fileName); });
}

SystemError RegRestoreKey(HKEY key, const AnsiString& fileName) {
    return Try([&] {
        const Key found = FindWritable(key);
        // The file is read completely before ReplaceTree starts, so a damaged one leaves the key
        // as it was.
        found.hive->ReplaceTree(found.id, ReadSaved(fileName));
    });
}

SystemError RegReplaceKey(HKEY base, const AnsiString& path, const AnsiString& fileName,
                          const AnsiString& backUpFileName) {
    return Try([&] {
        const Key key = Descend(Find(base, true), path, false);
        // Both the replacement and the backup must succeed before the key is changed.
        const registry::Tree replacement = ReadSaved(fileName);
        Save(key, backUpFileName);
        key.hive->ReplaceTree(key.id, replacement);
    });
}

SystemError RegLoadKey(HKEY root, const AnsiString& name, const AnsiString& fileName) {
    return Try([&] {
        Require(IsRoot(root) && !name.empty() && name.find('\\') == name.npos,
                ERROR_INVALID_PARAMETER);
        ReadSaved(fileName);  // only a sound file is loaded
        const Key key = Find(root, true);
        Require(!key.hive->FindChild(key.id, name), ERROR_ACCESS_DENIED);
        // Stores just the path. Descend opens the file each time a walk passes through this key.
        key.hive->AddChild(key.id, name, HivePath(fileName));
    });
}

SystemError RegUnLoadKey(HKEY root, const AnsiString& name) {
    return Try([&] {
        const Key key = Find(root);
        // Searches the root's own hive, since Descend would step into the loaded file. Removing
        // the entry leaves that file in place.
        const auto child = key.hive->FindChild(key.id, name);
        Require(child && !child->loadedFile.empty(), ERROR_INVALID_PARAMETER);
        key.hive->RemoveLeaf(child->id);
    });
}

// Only the local machine, named by an empty string, can be reached. The result is the root handle
// itself, which needs no closing.
SystemError RegConnectRegistry(const AnsiString& computer, HKEY root, HKEY& key) {
    if (!computer.empty()) return ERROR_BAD_NETPATH;
    key = root;
    return IsRoot(root) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace marvix
