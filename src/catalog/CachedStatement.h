// A prepared SQLite statement kept by a connection for reuse. Callers hold it
// through a lease (a shared_ptr from CatalogConnection::Prepare) that resets
// the statement and clears its bindings when dropped.
#pragma once

#include "catalog/DatabaseUtils.h"

#include <memory>

namespace quendra {

using SqliteStatementHandle = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

class CachedStatement {
public:
    explicit CachedStatement(SqliteStatementHandle statement) : statement_(std::move(statement)) {}

    // Null once the connection has closed; a query holding it is then dead.
    sqlite3_stmt* Get() const { return statement_.get(); }
    bool InUse() const { return inUse_; }

    void Bind(const DbParams& params);
    // SQLITE_ROW or SQLITE_DONE; throws DbError with the engine's message.
    int Step();
    void MarkInUse() { inUse_ = true; }
    void Release() noexcept; // reset, clear bindings, free for reuse
    void Finalize() noexcept { statement_.reset(); }

private:
    SqliteStatementHandle statement_;
    bool inUse_ = false;
};

} // namespace quendra
