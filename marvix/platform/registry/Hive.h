#pragma once

#include <marvix/platform/registry/Database.h>
#include <marvix/platform/registry/Registry.h>

#include <optional>

namespace marvix::registry {

/// A key with everything below it.
struct Tree {
    AnsiString name;
    std::vector<RegistryValue> values;
    std::vector<Tree> subKeys;
};

/// One file of keys: a root key's, or a saved key's.
class Hive {
public:
    using KeyId = std::int64_t;
    static constexpr KeyId Root = 1;
    static constexpr int MaxDepth = 512;

    struct Child {
        KeyId id;
        AnsiString loadedFile;  ///< when not empty, the key stands for the root of this file
    };

    /// Opens a file that exists. With `mayBeNew`, an empty one becomes a hive.
    Hive(const std::string& path, bool mayBeNew);

    [[nodiscard]] bool IsReadOnly() const { return FDatabase.IsReadOnly(); }
    void Flush() { FDatabase.Flush(); }

    std::optional<Child> FindChild(KeyId parent, const AnsiString& name);
    /// A child that another process has just added is returned instead.
    Child AddChild(KeyId parent, const AnsiString& name, const AnsiString& loadedFile = {});
    void RemoveLeaf(KeyId key);
    RegistryKeyContent Content(KeyId key);

    RegistryValue Value(KeyId key, const AnsiString& name);
    void SetValue(KeyId key, const RegistryValue& value);
    void DeleteValue(KeyId key, const AnsiString& name);

    Tree ReadTree(KeyId key, int depth = 0);
    void ReplaceTree(KeyId key, const Tree& tree);

private:
    void CreateTables();
    void Change(KeyId key, const std::function<void()>& work);

    Database FDatabase;
};

}  // namespace marvix::registry
