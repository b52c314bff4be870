#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/Scope.h>
#include <marvix/platform/base/System.h>

#include <sqlite3.h>

#include <functional>
#include <initializer_list>
#include <variant>

namespace marvix::registry {

/// Thrown inside the registry, and turned into the result at its public calls.
struct Failure {
    SystemError error;
};

/// A running SQL statement, positioned on a row of its result unless that has ended.
class Rows {
public:
    explicit operator bool() const { return FOnRow; }
    void Next();

    [[nodiscard]] std::int64_t Number(int column) const;
    [[nodiscard]] Bytes Blob(int column) const;
    [[nodiscard]] AnsiString Text(int column) const { return AnsiString(AsText(Blob(column))); }

private:
    friend class Database;

    CHandle<sqlite3_stmt, sqlite3_finalize> FStatement;
    bool FOnRow = false;
};

class Database {
public:
    using Parameter = std::variant<std::int64_t, std::string_view, ByteView>;

    /// Opens a file that exists; for reading only when it cannot be written.
    explicit Database(const std::string& path);

    [[nodiscard]] bool IsReadOnly() const;
    void Flush();

    Rows Run(const char* sql, std::initializer_list<Parameter> parameters = {});

    /// Runs `work` as one transaction, or as a part of the one that is open.
    void Atomically(bool writing, const std::function<void()>& work);

private:
    CHandle<sqlite3, sqlite3_close> FConnection;
};

}  // namespace marvix::registry
