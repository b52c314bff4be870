/*
 * Keeps a tree of keys with their values in two SQL tables of one database. Names are stored as
 * written and, for lookup and uniqueness, in a folded form. Changes to existing keys pass through
 * Change, which opens a write transaction, stamps the key and then does the work, so a failure
 * undoes the stamp too. Reads that take several statements share a transaction and see one state
 * of the file.
 */
#include <marvix/platform/registry/Hive.h>

#include <chrono>

namespace marvix::registry {
namespace {

// Makes lookups ignore case: "Software" and "SOFTWARE" fold to the same bytes and so meet in one
// row.
AnsiString Folded(const AnsiString& name) {
    return WideUpperCase(name).ToAnsi();
}

// Counts steps of 100 ns since 1601, as FILETIME does. The start of 1970 gives
// 116'444'736'000'000'000.
std::int64_t FileTimeNow() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    constexpr std::chrono::seconds From1601To1970(11'644'473'600);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return (std::chrono::duration_cast<Ticks>(now) + From1601To1970).count();
}

// Expects the columns name, type and data, in this order.
RegistryValue ValueIn(const Rows& row) {
    return {row.Text(0), static_cast<DWORD>(row.Number(1)), row.Blob(2)};
}

}  // namespace

Hive::Hive(const std::string& path, bool mayBeNew) : FDatabase(path) {
    if (FDatabase.Run("SELECT 1 FROM sqlite_schema WHERE name = 'keys'")) return;
    if (!mayBeNew) throw Failure{ERROR_BADDB};
    // Two processes may both find the file empty. The second waits for the first one's
    // transaction, and IF NOT EXISTS and OR IGNORE then leave the finished tables as they are.
    FDatabase.Atomically(true, [this] { CreateTables(); });
}

void Hive::CreateTables() {
    // AUTOINCREMENT: the handle of a deleted key must never come to mean a new one.
    FDatabase.Run(R"(CREATE TABLE IF NOT EXISTS keys (
        id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER REFERENCES keys ON DELETE CASCADE,
        name BLOB, folded BLOB, loaded_file BLOB, written INTEGER, UNIQUE (parent, folded)))");
    FDatabase.Run(R"(CREATE TABLE IF NOT EXISTS key_values (
        owner INTEGER REFERENCES keys ON DELETE CASCADE,
        name BLOB, folded BLOB, type INTEGER, data BLOB, UNIQUE (owner, folded)))");
    // The root has no parent, so no search by parent and name leads to it.
    FDatabase.Run("INSERT OR IGNORE INTO keys (id, written) VALUES (?, ?)", {Root, FileTimeNow()});
}

void Hive::Change(KeyId key, const std::function<void()>& work) {
    FDatabase.Atomically(true, [&] {
        // The stamp is also the test for existence: no row comes back when the key has been
        // deleted, perhaps by another process while a handle still named it.
        if (!FDatabase.Run("UPDATE keys SET written = ? WHERE id = ? RETURNING id",
                           {FileTimeNow(), key})) {
            throw Failure{ERROR_KEY_DELETED};
        }
        work();
    });
}

std::optional<Hive::Child> Hive::FindChild(KeyId parent, const AnsiString& name) {
    const Rows row = FDatabase.Run(
        "SELECT id, loaded_file FROM keys WHERE parent = ? AND folded = ?", {parent, Folded(name)});
    if (!row) return std::nullopt;
    return Child{row.Number(0), row.Text(1)};
}

Hive::Child Hive::AddChild(KeyId parent, const AnsiString& name, const AnsiString& loadedFile) {
    Child child{};
    Change(parent, [&] {
        // When the name exists already, the insert does nothing and the search below finds the
        // older row. The caller then gets that row's loaded file, not the one passed in.
        FDatabase.Run(
            "INSERT OR IGNORE INTO keys (parent, name, folded, loaded_file, written) "
            "VALUES (?, ?, ?, ?, ?)",
            {parent, name, Folded(name), loadedFile, FileTimeNow()});
        child = FindChild(parent, name).value();
    });
    return child;
}

void Hive::RemoveLeaf(KeyId key) {
    Change(key, [&] {
        if (key == Root) throw Failure{ERROR_ACCESS_DENIED};
        // Needed because the cascade would otherwise delete the whole subtree without a word.
        if (FDatabase.Run("SELECT 1 FROM keys WHERE parent = ?", {key})) {
            throw Failure{ERROR_KEY_HAS_CHILDREN};
        }
        // Has to come before the deletion, as the parent is looked up in the row of the key
        // itself.
        FDatabase.Run(
            "UPDATE keys SET written = ? WHERE id = (SELECT parent FROM keys WHERE id = ?)",
            {FileTimeNow(), key});
        FDatabase.Run("DELETE FROM keys WHERE id = ?", {key});
    });
}

RegistryKeyContent Hive::Content(KeyId key) {
    RegistryKeyContent content;
    FDatabase.Atomically(false, [&] {
        const Rows self = FDatabase.Run("SELECT written FROM keys WHERE id = ?", {key});
        if (!self) throw Failure{ERROR_KEY_DELETED};
        content.lastWriteTime = static_cast<FILETIME>(self.Number(0));

        Rows rows = FDatabase.Run("SELECT name FROM keys WHERE parent = ? ORDER BY folded", {key});
        for (; rows; rows.Next()) content.subKeys.push_back(rows.Text(0));
        // In order of first insertion. Setting a value again updates its row, so it keeps its
        // place.
        rows = FDatabase.Run(
            "SELECT name, type, data FROM key_values WHERE owner = ? ORDER BY rowid", {key});
        for (; rows; rows.Next()) content.values.push_back(ValueIn(rows));
    });
    return content;
}

// Does not look for the key itself, so a deleted key gives ERROR_FILE_NOT_FOUND just as a missing
// value does.
RegistryValue Hive::Value(KeyId key, const AnsiString& name) {
    const Rows row =
        FDatabase.Run("SELECT name, type, data FROM key_values WHERE owner = ? AND folded = ?",
                      {key, Folded(name)});
    if (!row) throw Failure{ERROR_FILE_NOT_FOUND};
    return ValueIn(row);
}

void Hive::SetValue(KeyId key, const RegistryValue& value) {
    Change(key, [&] {
        // A conflict on owner and folded name changes type and data only: setting "PATH" over a
        // stored "Path" keeps the first spelling.
        FDatabase.Run(
            "INSERT INTO key_values VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT DO UPDATE SET type = excluded.type, data = excluded.data",
            {key, value.name, Folded(value.name), std::int64_t{value.type}, value.data});
    });
}

void Hive::DeleteValue(KeyId key, const AnsiString& name) {
    Change(key, [&] {
        if (!FDatabase.Run("DELETE FROM key_values WHERE owner = ? AND folded = ? RETURNING 1",
                           {key, Folded(name)})) {
            throw Failure{ERROR_FILE_NOT_FOUND};
        }
    });
}

Tree Hive::ReadTree(KeyId key, int depth) {
    if (depth > MaxDepth) throw Failure{ERROR_BADDB};  // the keys of a damaged file may form a ring
    Tree tree;
    // The recursive calls join this transaction, so the whole tree comes from one state of the
    // file. A key that stands for a loaded file is read as an ordinary key; that file is not
    // entered.
    FDatabase.Atomically(false, [&] {
        tree.values = Content(key).values;
        Rows child = FDatabase.Run("SELECT id, name FROM keys WHERE parent = ?", {key});
        for (; child; child.Next()) {
            // As a path, such a name would lead a walk of the tree to another key.
            const AnsiString name = child.Text(1);
            if (name.empty() || name.find('\\') != name.npos) throw Failure{ERROR_BADDB};
            tree.subKeys.push_back(ReadTree(child.Number(0), depth + 1));
            // A call does not know the name of its own key, so the caller fills it in; the topmost
            // name stays empty.
            tree.subKeys.back().name = name;
        }
    });
    return tree;
}

// The key keeps its row and id, so open handles to it go on working. Its former subkeys are gone
// with all below them, and a change through a handle to one fails with ERROR_KEY_DELETED. The
// nested calls share one transaction, so the old content survives a failure.
void Hive::ReplaceTree(KeyId key, const Tree& tree) {
    Change(key, [&] {
        FDatabase.Run("DELETE FROM keys WHERE parent = ?", {key});
        FDatabase.Run("DELETE FROM key_values WHERE owner = ?", {key});
        for (const RegistryValue& value : tree.values) SetValue(key, value);
        for (const Tree& subKey : tree.subKeys) ReplaceTree(AddChild(key, subKey.name).id, subKey);
    });
}

}  // namespace marvix::registry
