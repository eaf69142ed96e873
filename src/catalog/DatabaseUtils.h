// The catalog database: the one shared connection, the schema, start-up
// creation from the template, and the small query routines every part of the
// program uses. Statements are written in the catalog's SQL dialect (see
// JetSql.h) and translated to SQLite once per distinct text.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quendra {

// Every engine failure is raised as a DbError carrying the engine's message.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value bound to a "?" placeholder or read from a column.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using DbParams = std::vector<DbValue>;

class CachedStatement;

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept;
};
struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
};

// One SQLite connection. Opens lazily: a statement issued on a closed
// connection opens it first. Not thread-safe; each thread uses its own.
class CatalogConnection {
public:
    // connectionString: "Provider=...;Data Source=" + file path.
    explicit CatalogConnection(std::string connectionString);
    ~CatalogConnection();
    CatalogConnection(const CatalogConnection&) = delete;
    CatalogConnection& operator=(const CatalogConnection&) = delete;

    // Throws DbError. A missing file is an error, never created here; a file
    // that is not a database fails here, before anything is written to it.
    // Sets WAL mode, a busy timeout and no double-quoted string literals.
    void Open();
    // Finalizes every statement; a query still open on this connection is
    // dead afterwards (its next step throws). Safe when closed.
    void Close();
    bool Connected() const { return db_ != nullptr; }
    const std::string& FileName() const { return fileName_; }

    void Exec(std::string_view sql, const DbParams& params = {});
    void Begin();
    void Commit();
    void Rollback() noexcept;
    bool InTransaction() const;

    sqlite3* Handle(); // opens when closed

    // Statement for sql (dialect text), translated and prepared once and then
    // reused; a statement already in use by an open query yields a fresh one.
    std::shared_ptr<CachedStatement> Prepare(std::string_view sql);

private:
    std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>
    PrepareTranslated(const std::string& sqliteSql, bool persistent);

    std::string connectionString_;
    std::string fileName_;
    std::unique_ptr<sqlite3, SqliteCloser> db_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// A read-only field of the current row; valid until the query moves or closes.
class Field {
public:
    Field(sqlite3_stmt* stmt, int index) : stmt_(stmt), index_(index) {}
    bool IsNull() const;
    std::int64_t AsInteger() const;
    double AsFloat() const; // dates: local-time Julian day number
    bool AsBoolean() const; // non-zero
    std::string AsString() const;
    DbValue Value() const;

private:
    sqlite3_stmt* stmt_;
    int index_;
};

// A forward-only cursor over one statement ("kept by the server").
class Query {
public:
    Query(CatalogConnection& connection, std::string sql, DbParams params = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void Open(); // executes and moves to the first row
    void Close();
    bool Active() const { return active_; }
    bool Eof() const { return eof_; }
    void Next();
    int FieldCount() const;
    std::string FieldName(int index) const;
    Field Fields(int index) const;
    Field FieldByName(std::string_view name) const; // throws DbError when absent
    const std::string& Sql() const { return sql_; }

private:
    CatalogConnection& connection_;
    std::string sql_;
    DbParams params_;
    std::shared_ptr<CachedStatement> statement_;
    bool active_ = false;
    bool eof_ = true;
};

// The one connection to the catalog, made by OpenDatabase.
extern std::unique_ptr<CatalogConnection> DbConnection;

extern const char* const SchemaScript;

std::string MakeConnectionString(const std::string& fileName);
std::string DataSourceOf(const std::string& connectionString);

void InitDatabase(); // shows the error box and ends the process (code 1) on failure
bool CreateDatabase(const std::string& connectionString, std::string& errorText);
bool OpenDatabase(const std::string& connectionString, std::string& errorText);
void SplitStatements(const std::string& script, std::vector<std::string>& list);

// Query routines over DbConnection (or an explicit connection, e.g. a worker's).
std::unique_ptr<Query> OpenQuery(const std::string& sql, bool open);
std::unique_ptr<Query> OpenQuery(CatalogConnection& c, const std::string& sql, bool open,
                                 const DbParams& params = {});
void ExecSQL(const std::string& sql, const DbParams& params = {});
void ExecSQL(CatalogConnection& c, const std::string& sql, const DbParams& params = {});
// Only the first field of the first row is read; a null field or no row gives
// the default, which QueryString returns untrimmed. Wider integers keep their
// low 32 bits. The query is released on every path, errors included.
std::int32_t QueryInt(const std::string& sql, std::int32_t defaultValue);
std::int32_t QueryInt(CatalogConnection& c, const std::string& sql, std::int32_t defaultValue,
                      const DbParams& params = {});
std::string QueryString(const std::string& sql, const std::string& defaultValue, bool trim);
std::string QueryString(CatalogConnection& c, const std::string& sql,
                        const std::string& defaultValue, bool trim, const DbParams& params = {});

// Local date and time as a Julian day number, the catalog's date format.
double LocalJulianDayNow();

// A local calendar date and time, converted to and from the catalog's format.
struct LocalDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
double JulianDayFromLocal(const LocalDateTime& t);
LocalDateTime LocalFromJulianDay(double julianDay); // rounded to the millisecond

} // namespace quendra
