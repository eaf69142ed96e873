/*
 * Convenience wrappers that run SQL on a given connection or on the shared DbConnection. The
 * overloads without a connection fetch it through SharedConnection, which throws while no catalog
 * is open. QueryInt and QueryString open a query, read only the first column of the first row, and
 * fall back to the caller's default when there is no row, no column or a NULL value.
 */
#include "catalog/DatabaseUtils.h"
#include "foundation/TextRoutines.h"

namespace quendra {
namespace {

CatalogConnection& SharedConnection() {
    if (!DbConnection)
        throw DbError("The catalog database is not open");
    return *DbConnection;
}

} // namespace

// Null until a catalog database is opened, and every shared-connection overload depends on it.
std::unique_ptr<CatalogConnection> DbConnection;

// With open false the Query comes back unopened, so the caller can Open it later.
std::unique_ptr<Query> OpenQuery(CatalogConnection& c, const std::string& sql, bool open,
                                 const DbParams& params) {
    auto query = std::make_unique<Query>(c, sql, params);
    if (open)
        query->Open();
    return query;
}

std::unique_ptr<Query> OpenQuery(const std::string& sql, bool open) {
    return OpenQuery(SharedConnection(), sql, open);
}

void ExecSQL(CatalogConnection& c, const std::string& sql, const DbParams& params) {
    c.Exec(sql, params);
}

void ExecSQL(const std::string& sql, const DbParams& params) {
    SharedConnection().Exec(sql, params);
}

// Only the first field of the first row counts; no row reads as null.
// Wider values keep their low 32 bits, as callers take e.g. the low 8 bits.
std::int32_t QueryInt(CatalogConnection& c, const std::string& sql, std::int32_t defaultValue,
                      const DbParams& params) {
    auto query = OpenQuery(c, sql, true, params);
    if (query->Eof() || query->FieldCount() == 0 || query->Fields(0).IsNull())
        return defaultValue;
    // The SQL value is read as 64 bits and then narrowed.
    return static_cast<std::int32_t>(query->Fields(0).AsInteger());
}

std::int32_t QueryInt(const std::string& sql, std::int32_t defaultValue) {
    return QueryInt(SharedConnection(), sql, defaultValue);
}

std::string QueryString(CatalogConnection& c, const std::string& sql,
                        const std::string& defaultValue, bool trim, const DbParams& params) {
    auto query = OpenQuery(c, sql, true, params);
    if (query->Eof() || query->FieldCount() == 0 || query->Fields(0).IsNull())
        return defaultValue;
    std::string value = query->Fields(0).AsString();
    // Only a value read from the database goes through TrimControls; the default is returned as
    // given.
    return trim ? TrimControls(value) : value;
}

std::string QueryString(const std::string& sql, const std::string& defaultValue, bool trim) {
    return QueryString(SharedConnection(), sql, defaultValue, trim);
}

} // namespace quendra
