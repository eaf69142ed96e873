/*
 * Wraps a sqlite3 connection, a prepared statement and an immediate transaction so that each
 * releases its handle in its destructor and each failing call throws SqliteError carrying SQLite's
 * message. Statements and transactions hold their SqliteDb by reference, so the connection must
 * outlive them; Fail reads the connection's latest error, so it must run right after the call that
 * failed.
 */
#include "server/SqliteHandle.h"

#include <sqlite3.h>

namespace quendra::server {

SqliteDb::SqliteDb(const std::string& fileName, Mode mode) {
    int flags =
        mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // With SQLITE_OPEN_NOMUTEX SQLite does not serialize the connection, so one SqliteDb must not
    // be used from two threads at once.
    int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle that must be closed; its message is more
        // specific, and the result-code text is used only when no handle exists.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(fileName + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A lock held by another connection is waited on for up to five seconds before the call fails
    // as busy.
    sqlite3_busy_timeout(db_, 5000);
    // Double-quoted text must never be taken for a string literal.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

SqliteDb::~SqliteDb() {
    sqlite3_close(db_);
}

void SqliteDb::Fail(const std::string& what) const {
    throw SqliteError(what + ": " + sqlite3_errmsg(db_));
}

void SqliteDb::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteError(message);
    }
}

SqliteStatement::SqliteStatement(SqliteDb& db, std::string_view sql) : db_(db) {
    // The length is passed explicitly because a string_view need not end in a null byte.
    if (sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_,
                           nullptr) != SQLITE_OK)
        db.Fail("prepare");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        db_.Fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may disappear once Bind
    // returns.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.Fail("bind");
    return *this;
}

bool SqliteStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Fail never returns, so control cannot fall off the end of this bool function.
    db_.Fail("step");
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps bindings; clearing them sets every parameter to NULL so a reused
    // statement cannot carry an earlier value.
    sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
    Reset();
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::Real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
}

SqliteTransaction::~SqliteTransaction() {
    if (!done_) {
        // A destructor must not throw, so a failing ROLLBACK is swallowed.
        try {
            db_.Exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void SqliteTransaction::Commit() {
    // done_ is set only after COMMIT succeeds, so a failed COMMIT still leads the destructor to
    // roll back.
    db_.Exec("COMMIT");
    done_ = true;
}

} // namespace quendra::server
