/*
 * Wraps an SQLite connection and its statements so that failing result codes become Failure
 * exceptions. Run prepares a statement, binds its parameters and takes the first step, so a query
 * comes back standing on its first row and a plain change has already been made. Atomically groups
 * such runs into a transaction.
 */
#include <marvix/platform/registry/Database.h>
#include <marvix/platform/registry/Registry.h>

namespace marvix::registry {
namespace {

constexpr int PatienceWithOtherProcessesMs = 30'000;

void Check(int result) {
    switch (result) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return;
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY: throw Failure{ERROR_ACCESS_DENIED};
        case SQLITE_BUSY: throw Failure{ERROR_SHARING_VIOLATION};
        case SQLITE_FULL: throw Failure{ERROR_DISK_FULL};
        default: throw Failure{ERROR_BADDB};
    }
}

struct Binder {
    int operator()(std::int64_t number) const {
        return sqlite3_bind_int64(statement, index, number);
    }
    int operator()(std::string_view text) const { return (*this)(AsBytes(text)); }
    int operator()(ByteView bytes) const {
        // An empty view may hold a null pointer, which SQLite would bind as NULL. NULL equals
        // nothing in SQL, so an empty name could then never be found again.
        if (bytes.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
        // SQLite makes its own copy, since the returned Rows may outlive the arguments.
        return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }

    sqlite3_stmt* statement;
    int index;
};

}  // namespace

// Call it only while on a row: SQLite would start a finished statement afresh.
void Rows::Next() {
    const int result = sqlite3_step(FStatement.get());
    Check(result);
    FOnRow = result == SQLITE_ROW;
}

std::int64_t Rows::Number(int column) const {
    return sqlite3_column_int64(FStatement.get(), column);
}

Bytes Rows::Blob(int column) const {
    const auto* const data =
        static_cast<const Byte*>(sqlite3_column_blob(FStatement.get(), column));
    return {data, data + sqlite3_column_bytes(FStatement.get(), column)};
}

Database::Database(const std::string& path) {
    sqlite3* connection = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite usually hands out a connection even when opening failed, so it gets its owner before
    // Check may throw.
    FConnection.reset(connection);
    Check(result);
    sqlite3_busy_timeout(connection, PatienceWithOtherProcessesMs);
    // A saved key may come from anywhere, and holds nothing but tables.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Off by default and set per connection; without it ON DELETE CASCADE would do nothing.
    Run("PRAGMA foreign_keys = ON");
    Run("PRAGMA synchronous = NORMAL");
}

bool Database::IsReadOnly() const {
    return sqlite3_db_readonly(FConnection.get(), "main") != 0;
}

void Database::Flush() {
    sqlite3_file* file = nullptr;
    Check(sqlite3_file_control(FConnection.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file));
    // A database in memory has no file methods and nothing to sync.
    if (file->pMethods) Check(file->pMethods->xSync(file, SQLITE_SYNC_FULL));
}

Rows Database::Run(const char* sql, std::initializer_list<Parameter> parameters) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(FConnection.get(), sql, -1, &statement, nullptr));
    Rows rows;
    // Owned before the binding, so that a failure there still finalizes the statement.
    rows.FStatement.reset(statement);
    int index = 0;
    for (const Parameter& each : parameters) Check(std::visit(Binder{statement, ++index}, each));
    rows.Next();
    return rows;
}

void Database::Atomically(bool writing, const std::function<void()>& work) {
    // Autocommit is off inside a transaction. The work then joins it, and an exception travels on
    // to the outermost call, which rolls everything back.
    if (sqlite3_get_autocommit(FConnection.get()) == 0) return work();
    // A writer takes its lock at once: two readers who both go on to write would deadlock.
    Run(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        work();
        Run("COMMIT");
    } catch (...) {
        // Not through Run, whose own failure would replace the exception being handled.
        sqlite3_exec(FConnection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace marvix::registry
