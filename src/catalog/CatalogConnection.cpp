#include "catalog/CachedStatement.h"
#include "catalog/DatabaseUtils.h"
#include "catalog/JetSql.h"

#include <sqlite3.h>

#include <list>
#include <unordered_map>

namespace quendra {
namespace {

// Idle prepared statements kept per connection. The update formats numbers
// into its statements, so distinct texts are many; old ones are dropped.
constexpr size_t kCacheCapacity = 128;
constexpr int kBusyTimeoutMs = 5000;

void ExecDirect(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw DbError(text);
    }
}

bool OnlyBlanksOrSemicolons(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) > ' ' && *text != ';')
            return false;
    return true;
}

// Hands out a statement so that dropping the lease frees it for reuse; the
// lease also keeps it alive after the cache has let it go.
std::shared_ptr<CachedStatement> Lease(std::shared_ptr<CachedStatement> statement) {
    statement->MarkInUse();
    CachedStatement* raw = statement.get();
    return std::shared_ptr<CachedStatement>(
        raw, [keep = std::move(statement)](CachedStatement* s) { s->Release(); });
}

} // namespace

void SqliteCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

struct CatalogConnection::Cache {
    struct Entry {
        std::string translated;
        std::shared_ptr<CachedStatement> statement;
        std::list<std::string>::iterator recent;
    };
    std::unordered_map<std::string, Entry> entries; // keyed by the dialect text
    std::list<std::string> recentFirst;
    std::vector<std::weak_ptr<CachedStatement>> live; // everything handed out

    void Track(const std::shared_ptr<CachedStatement>& statement) {
        if (live.size() >= 2 * kCacheCapacity)
            std::erase_if(live, [](const auto& weak) { return weak.expired(); });
        live.push_back(statement);
    }

    void Touch(Entry& entry) { recentFirst.splice(recentFirst.begin(), recentFirst, entry.recent); }

    void EvictOldest() {
        while (entries.size() > kCacheCapacity) {
            entries.erase(recentFirst.back());
            recentFirst.pop_back();
        }
    }

    // Statements still leased by open queries die with the connection.
    void FinalizeAll() {
        for (auto& weak : live)
            if (auto statement = weak.lock())
                statement->Finalize();
        live.clear();
        entries.clear();
        recentFirst.clear();
    }
};

CatalogConnection::CatalogConnection(std::string connectionString)
    : connectionString_(std::move(connectionString)), fileName_(DataSourceOf(connectionString_)),
      cache_(std::make_unique<Cache>()) {}

CatalogConnection::~CatalogConnection() {
    Close();
}

namespace {

// Every channel-list switch sorts all matching channels by name and, for a
// filter item, looks up every active channel's FILTERS row. With the default
// 2 MB page cache these reads go through system calls page by page; a 32 MB
// cache, a memory-mapped file and in-memory temporary storage keep them in
// memory (about half the time of a filter-item switch on 100,000 channels).
// A covering index in name order was measured and rejected: it removes the
// sort of the unfiltered list but turns every filter-item lookup into a
// random probe, which is slower overall.
// Set on every open, so a connection that is closed and reopened keeps them.
// A failing setting only costs speed; the statements work without it.
void TuneForLargeCatalogs(sqlite3* db) {
    sqlite3_exec(db,
                 "PRAGMA cache_size = -32768; PRAGMA temp_store = MEMORY; "
                 "PRAGMA mmap_size = 268435456;",
                 nullptr, nullptr, nullptr);
}

} // namespace

void CatalogConnection::Open() {
    if (db_)
        return;
    if (fileName_.empty())
        throw DbError("The connection string names no data source");
    sqlite3* raw = nullptr;
    // READWRITE without CREATE: a missing catalog is an error, never a new empty file.
    const int rc = sqlite3_open_v2(fileName_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (rc != SQLITE_OK)
        throw DbError(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    // Without this a double-quoted name such as "URL" would quietly be read as a column.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Reading the schema first proves the file is a database before anything
    // (the journal mode below) could write to it.
    ExecDirect(db.get(), "SELECT count(*) FROM sqlite_master");
    // WAL lets a worker's connection write while a reader keeps its cursor open.
    ExecDirect(db.get(), "PRAGMA journal_mode=WAL");
    // Statements run one by one without a transaction (the update stores row
    // after row); in WAL mode NORMAL syncs at checkpoints instead of at each
    // commit, and the file stays consistent after a crash or power loss.
    ExecDirect(db.get(), "PRAGMA synchronous=NORMAL");
    TuneForLargeCatalogs(db.get());
    db_ = std::move(db);
}

void CatalogConnection::Close() {
    cache_->FinalizeAll();
    db_.reset();
}

sqlite3* CatalogConnection::Handle() {
    Open();
    return db_.get();
}

std::shared_ptr<CachedStatement> CatalogConnection::Prepare(std::string_view sql) {
    Open();
    const std::string key(sql);
    auto found = cache_->entries.find(key);
    if (found != cache_->entries.end()) {
        Cache::Entry& entry = found->second;
        cache_->Touch(entry);
        if (!entry.statement->InUse() && entry.statement->Get() != nullptr)
            return Lease(entry.statement);
        // Another open query is on it: this caller gets a statement of its own.
        auto fresh = std::make_shared<CachedStatement>(PrepareTranslated(entry.translated, false));
        cache_->Track(fresh);
        return Lease(std::move(fresh));
    }
    std::string translated = TranslateJetSql(sql);
    auto statement = std::make_shared<CachedStatement>(PrepareTranslated(translated, true));
    cache_->Track(statement);
    cache_->recentFirst.push_front(key);
    cache_->entries.emplace(
        key, Cache::Entry{std::move(translated), statement, cache_->recentFirst.begin()});
    cache_->EvictOldest();
    return Lease(std::move(statement));
}

SqliteStatementHandle CatalogConnection::PrepareTranslated(const std::string& sql,
                                                           bool persistent) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size() + 1),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, &tail);
    SqliteStatementHandle statement(raw);
    if (rc != SQLITE_OK)
        throw DbError(sqlite3_errmsg(db_.get()));
    if (!statement)
        throw DbError("Empty SQL statement");
    if (!OnlyBlanksOrSemicolons(tail))
        throw DbError("Only one SQL statement can be run at a time");
    return statement;
}

void CatalogConnection::Exec(std::string_view sql, const DbParams& params) {
    auto statement = Prepare(sql);
    statement->Bind(params);
    while (statement->Step() == SQLITE_ROW) {
    }
}

void CatalogConnection::Begin() {
    ExecDirect(Handle(), "BEGIN IMMEDIATE");
}

void CatalogConnection::Commit() {
    ExecDirect(Handle(), "COMMIT");
}

void CatalogConnection::Rollback() noexcept {
    if (db_ && !sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool CatalogConnection::InTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_.get());
}

} // namespace quendra
