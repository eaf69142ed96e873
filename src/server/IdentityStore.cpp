/*
 * Keeps numeric identifiers per kind in an SQLite table and reconciles them with each publication
 * run. Begin opens a Pass, whose constructor starts a transaction and loads every stored row of
 * the kind into known_, keyed by its text key. Assign matches keys in memory and inserts or
 * updates rows. Finish marks present rows that were not matched as withdrawn and commits.
 */
#include "server/IdentityStore.h"

#include <algorithm>

namespace quendra::server {

IdentityStore::IdentityStore(const std::string& stateFile)
    : db_(stateFile, SqliteDb::Mode::ReadWriteCreate) {
    db_.Exec("PRAGMA journal_mode=WAL");
    db_.Exec("PRAGMA synchronous=NORMAL");
    // Keys are matched in memory (every pass loads its kind), so the table
    // needs no index on them: one b-tree by kind and identifier.
    db_.Exec("CREATE TABLE IF NOT EXISTS IDENTITIES ("
             " KIND INTEGER NOT NULL, ID INTEGER NOT NULL, KEY TEXT NOT NULL,"
             " FINGERPRINT INTEGER NOT NULL, UPDATE_COUNT INTEGER NOT NULL,"
             " PRESENT INTEGER NOT NULL, PRIMARY KEY (KIND, ID)) WITHOUT ROWID");
}

IdentityStore::~IdentityStore() = default;

std::unique_ptr<IdentityStore::Pass> IdentityStore::Begin(IdentityKind kind, int reservedUpTo) {
    return std::unique_ptr<Pass>(new Pass(db_, kind, reservedUpTo));
}

IdentityStore::Pass::Pass(SqliteDb& db, IdentityKind kind, int reservedUpTo)
    : db_(db), kind_(kind), transaction_(db),
      insert_(db, "INSERT INTO IDENTITIES (KIND, ID, KEY, FINGERPRINT, UPDATE_COUNT, PRESENT)"
                  " VALUES (?, ?, ?, ?, ?, 1)"),
      update_(db, "UPDATE IDENTITIES SET FINGERPRINT = ?, UPDATE_COUNT = ?, PRESENT = 1"
                  " WHERE KIND = ? AND ID = ?"),
      withdraw_(db, "UPDATE IDENTITIES SET PRESENT = 0 WHERE KIND = ? AND ID = ?") {
    // The count only sizes the map before loading, so it does not rehash while a large kind loads.
    SqliteStatement count(db, "SELECT COUNT(*) FROM IDENTITIES WHERE KIND = ?");
    count.Bind(1, static_cast<std::int64_t>(kind));
    if (count.Step())
        known_.reserve(static_cast<std::size_t>(count.Int(0)));
    SqliteStatement load(db, "SELECT ID, KEY, FINGERPRINT, UPDATE_COUNT, PRESENT"
                             " FROM IDENTITIES WHERE KIND = ?");
    load.Bind(1, static_cast<std::int64_t>(kind));
    // maxId_ starts at reservedUpTo, so ids given without a preferred id begin above the reserved
    // range. With reservedUpTo 2 and stored ids 1 to 10 the next new key gets 11, and with an
    // empty table it gets 3.
    maxId_ = reservedUpTo;
    while (load.Step()) {
        Known row{static_cast<int>(load.Int(0)), load.Int(2), static_cast<int>(load.Int(3)),
                  load.Int(4) != 0};
        maxId_ = std::max(maxId_, row.id);
        known_.emplace(load.Text(1), row);
    }
}

IdentityStore::Pass::~Pass() = default;

Identity IdentityStore::Pass::Assign(const std::string& key, std::uint64_t fingerprint,
                                     std::optional<int> preferredId) {
    // SQLite integers are signed 64-bit, so the fingerprint is stored and compared under the same
    // cast.
    const auto fp = static_cast<std::int64_t>(fingerprint);
    const auto kind = static_cast<std::int64_t>(kind_);
    auto it = known_.find(key);
    if (it != known_.end()) {
        Known& row = it->second;
        // seen tells Finish that the key was published in this pass; assigning the same key again
        // changes nothing more unless its fingerprint differs.
        row.seen = true;
        if (row.fingerprint != fp || !row.present) {
            // A row that returns is sent again even when its data is as
            // before, so that every client makes it active again.
            ++row.updateCount;
            row.fingerprint = fp;
            row.present = true;
            ++changes_.changed;
            update_.Bind(1, fp).Bind(2, row.updateCount).Bind(3, kind).Bind(4, row.id).Run();
        }
        return {row.id, row.updateCount};
    }
    // A new key takes its preferred id when one is given, else the next number past maxId_. maxId_
    // is raised in both cases so that Capacity covers every id handed out.
    int id = preferredId ? *preferredId : ++maxId_;
    maxId_ = std::max(maxId_, id);
    insert_.Bind(1, kind).Bind(2, id).Bind(3, key).Bind(4, fp).Bind(5, 1).Run();
    // Stored with seen set, so Finish does not withdraw a row added in this pass.
    known_.emplace(key, Known{id, fp, 1, true, true});
    ++changes_.added;
    return {id, 1};
}

IdentityChanges IdentityStore::Pass::Finish() {
    const auto kind = static_cast<std::int64_t>(kind_);
    for (auto& [key, row] : known_) {
        // Only rows that were present and not assigned in this pass are withdrawn; rows already
        // withdrawn are left alone, so withdrawn counts each row once.
        if (row.present && !row.seen) {
            row.present = false;
            ++changes_.withdrawn;
            withdraw_.Bind(1, kind).Bind(2, row.id).Run();
        }
    }
    transaction_.Commit();
    return changes_;
}

} // namespace quendra::server
