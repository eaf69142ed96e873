/*
 * Runs SQL through SQLite prepared statements. CachedStatement checks and binds a parameter list,
 * steps it, and on Release resets it and clears its bindings for the next user. Query keeps the
 * SQL and parameters. Open prepares through the connection, binds, and steps to the first row.
 * Next steps onward, and Fields and FieldByName hand out Field views of the current row, which
 * read columns straight from the statement. A Query must be opened before its fields are read.
 * Reading fields throws once the rows run out.
 */
#include "catalog/CachedStatement.h"
#include "catalog/DatabaseUtils.h"
#include "catalog/SqlTokens.h"

#include <sqlite3.h>

namespace quendra {
namespace {

// Chooses the bind call by the variant's held type, and any other alternative binds NULL.
// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
void BindOne(sqlite3_stmt* statement, int index, const DbValue& value) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(statement, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(statement, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text64(statement, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    else
        rc = sqlite3_bind_null(statement, index);
    if (rc != SQLITE_OK)
        throw DbError(sqlite3_errmsg(sqlite3_db_handle(statement)));
}

// Throws when the handle is null, which the message ties to a closed connection, instead of
// passing null into SQLite.
sqlite3_stmt* Live(const CachedStatement& statement) {
    if (statement.Get() == nullptr)
        throw DbError("The query's connection has been closed");
    return statement.Get();
}

} // namespace

void SqliteStatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

void CachedStatement::Bind(const DbParams& params) {
    sqlite3_stmt* statement = Live(*this);
    // The count must match exactly. One value for a statement with two "?" throws before anything
    // is bound.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement))
        throw DbError("The statement expects " +
                      std::to_string(sqlite3_bind_parameter_count(statement)) + " parameters, " +
                      std::to_string(params.size()) + " given");
    // SQLite numbers parameters from 1, so params[0] goes to index 1.
    for (size_t i = 0; i < params.size(); ++i)
        BindOne(statement, static_cast<int>(i + 1), params[i]);
}

int CachedStatement::Step() {
    sqlite3_stmt* statement = Live(*this);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    // The message is copied first because later calls on the connection may overwrite SQLite's
    // error text. The reset lets the statement run again.
    std::string message = sqlite3_errmsg(sqlite3_db_handle(statement));
    sqlite3_reset(statement);
    throw DbError(message);
}

// Clears inUse_ even without a statement, so a statement whose connection is gone is still
// released.
void CachedStatement::Release() noexcept {
    if (statement_) {
        sqlite3_reset(statement_.get());
        sqlite3_clear_bindings(statement_.get());
    }
    inUse_ = false;
}

bool Field::IsNull() const {
    return sqlite3_column_type(stmt_, index_) == SQLITE_NULL;
}

std::int64_t Field::AsInteger() const {
    return sqlite3_column_int64(stmt_, index_);
}

double Field::AsFloat() const {
    return sqlite3_column_double(stmt_, index_);
}

// Any nonzero integer reads as true.
bool Field::AsBoolean() const {
    return AsInteger() != 0;
}

std::string Field::AsString() const {
    // A NULL column yields an empty string. The byte count, read after the text, keeps embedded
    // zero bytes.
    const auto* text = sqlite3_column_text(stmt_, index_);
    if (text == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, index_)));
}

DbValue Field::Value() const {
    switch (sqlite3_column_type(stmt_, index_)) {
    case SQLITE_INTEGER:
        return AsInteger();
    case SQLITE_FLOAT:
        return AsFloat();
    case SQLITE_NULL:
        return std::monostate{};
    // Covers TEXT and BLOB, both returned as a string.
    default:
        return AsString();
    }
}

Query::Query(CatalogConnection& connection, std::string sql, DbParams params)
    : connection_(connection), sql_(std::move(sql)), params_(std::move(params)) {}

Query::~Query() {
    Close();
}

void Query::Open() {
    // Drops any previous statement first. statement_ is set only after Bind and Step succeed, so
    // if they throw the Query stays closed.
    Close();
    auto statement = connection_.Prepare(sql_);
    statement->Bind(params_);
    const int rc = statement->Step();
    statement_ = std::move(statement);
    active_ = true;
    // A result without rows starts at end of file.
    eof_ = rc == SQLITE_DONE;
}

void Query::Close() {
    statement_.reset();
    active_ = false;
    eof_ = true;
}

void Query::Next() {
    // Never steps past SQLITE_DONE, so calling Next at the end does nothing.
    if (!active_ || eof_)
        return;
    eof_ = statement_->Step() == SQLITE_DONE;
}

int Query::FieldCount() const {
    return active_ ? sqlite3_column_count(Live(*statement_)) : 0;
}

std::string Query::FieldName(int index) const {
    if (index < 0 || index >= FieldCount())
        throw DbError("Field index " + std::to_string(index) + " out of range");
    return sqlite3_column_name(Live(*statement_), index);
}

// Unlike FieldName, this needs a current row, not just an open query.
Field Query::Fields(int index) const {
    if (!active_ || eof_)
        throw DbError("The query has no current row");
    if (index < 0 || index >= FieldCount())
        throw DbError("Field index " + std::to_string(index) + " out of range");
    return Field(Live(*statement_), index);
}

// Names are compared without regard to ASCII case, and the first match wins when columns share a
// name.
Field Query::FieldByName(std::string_view name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (EqualsNoCase(FieldName(i), name))
            return Fields(i);
    throw DbError("Field '" + std::string(name) + "' not found");
}

} // namespace quendra
