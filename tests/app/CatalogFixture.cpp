/*
 * Writes catalog files for the tests: each builder empties the file, runs the program's schema
 * script statement by statement, and inserts groups, items, streams and filters in one
 * transaction. The small catalog has fixed rows with edge cases: an inactive group, an inactive
 * item, a channel without a player item, an inactive channel and a NULL last use. The large
 * catalog derives every row from its id, so its content is repeatable for a given count.
 */
#include "CatalogFixture.h"

#include "catalog/DatabaseUtils.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace quendra::fixture {

namespace {

// An empty file is an empty database; the connection never creates files.
void CreateEmptyFile(const std::string& fileName) {
    // Removes the "-wal" and "-shm" side files too, so no leftover file from an earlier catalog
    // goes with the new one.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((fileName + suffix).c_str());
    // The unnamed stream is destroyed at once, leaving a zero-byte file.
    std::ofstream(fileName, std::ios::binary | std::ios::trunc);
}

void CreateSchema(CatalogConnection& db) {
    std::vector<std::string> statements;
    SplitStatements(SchemaScript, statements);
    for (const std::string& statement : statements)
        db.Exec(statement);
}

void AddGroup(CatalogConnection& db, int id, const std::string& name, bool active) {
    // Booleans are stored as the integers 0 and 1.
    db.Exec("INSERT INTO FILTERGROUPS (FILTERGROUP_ID, NAME, ISACTIVE) VALUES (?, ?, ?)",
            {std::int64_t{id}, name, std::int64_t{active}});
}

void AddItem(CatalogConnection& db, int id, int group, const std::string& name, bool active) {
    db.Exec("INSERT INTO GROUPITEMS (GROUPITEM_ID, FILTERGROUP_ID, NAME, ISACTIVE) "
            "VALUES (?, ?, ?, ?)",
            {std::int64_t{id}, std::int64_t{group}, name, std::int64_t{active}});
}

void AddStream(CatalogConnection& db, int id, const std::string& name, bool favorite,
               DbValue lastUse, bool active) {
    db.Exec("INSERT INTO STREAMS (STREAM_ID, NAME, SITE, URL, FAVORITE, LASTUSE, ISACTIVE) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {std::int64_t{id}, name, "www.example.org/" + std::to_string(id),
             "http://127.0.0.1/stream/" + std::to_string(id), std::int64_t{favorite}, lastUse,
             std::int64_t{active}});
}

void AddFilter(CatalogConnection& db, int stream, int group, int item) {
    db.Exec("INSERT INTO FILTERS (STREAM_ID, FILTERGROUP_ID, GROUPITEM_ID) VALUES (?, ?, ?)",
            {std::int64_t{stream}, std::int64_t{group}, std::int64_t{item}});
}

// Item numbers of the large catalog; the player group's are the player types.
int ItemId(int group, int index) {
    // Example: group 3, index 5 gives 3005; group 1, index 2 gives 2, the player type.
    return group == 1 ? index : group * 1000 + index;
}

} // namespace

void CreateSmallCatalog(const std::string& fileName) {
    CreateEmptyFile(fileName);
    CatalogConnection db(MakeConnectionString(fileName));
    CreateSchema(db);
    // One transaction for every insert; Commit at the end writes them together.
    db.Begin();
    const char* groups[] = {"Player", "Genre", "Country", "Language", "Station Type"};
    for (int g = 1; g <= 5; ++g)
        AddGroup(db, g, groups[g - 1], true);
    // Group 6 is inactive and group 7 active, both with spaces around their names.
    AddGroup(db, 6, " Hidden ", false);
    AddGroup(db, 7, " Empty group ", true);
    AddItem(db, 1, 1, "Real", true);
    AddItem(db, 2, 1, "Windows", true);
    AddItem(db, 201, 2, "news", true);
    AddItem(db, 202, 2, "Music", true);
    AddItem(db, 301, 3, "Germany", true);
    AddItem(db, 302, 3, "France", true);
    // Atlantis is inactive and is Charlie's only filter.
    AddItem(db, 303, 3, "Atlantis", false);
    AddItem(db, 401, 4, "German", true);
    AddItem(db, 402, 4, "French", true);
    AddItem(db, 501, 5, "TV", true);
    AddItem(db, 502, 5, "Radio", true);
    AddItem(db, 701, 7, "Orphan", true);
    // Julian days, so now - 3 is three days ago.
    const double now = LocalJulianDayNow();
    // A NULL last use: the channel was never run.
    const DbValue never = std::monostate{};
    AddStream(db, 1, "Alpha TV", true, now, true);
    AddStream(db, 2, "Bravo Radio", false, now - 3, true);
    AddStream(db, 3, "Charlie", false, now - 10, true);
    AddStream(db, 4, "Delta", true, now - 20, true);
    AddStream(db, 5, "Echo", false, now - 40, true);
    AddStream(db, 6, "Foxtrot", false, never, true);
    AddStream(db, 7, "Zulu", true, now, false);
    // Alpha TV and Bravo Radio get one item in each of the five groups: Alpha the Windows player,
    // Bravo the Real player.
    for (auto [group, item] : {std::pair{1, 2}, {2, 201}, {3, 301}, {4, 401}, {5, 501}})
        AddFilter(db, 1, group, item);
    for (auto [group, item] : {std::pair{1, 1}, {2, 202}, {3, 302}, {4, 402}, {5, 502}})
        AddFilter(db, 2, group, item);
    AddFilter(db, 3, 3, 303);
    AddFilter(db, 4, 2, 202);
    // Item 701 is used only by the inactive Zulu, so group 7 has no item on an active channel.
    AddFilter(db, 7, 7, 701);
    AddFilter(db, 7, 2, 201);
    db.Commit();
}

void CreateLargeCatalog(const std::string& fileName, int count) {
    CreateEmptyFile(fileName);
    CatalogConnection db(MakeConnectionString(fileName));
    CreateSchema(db);
    db.Begin();
    const int itemsPerGroup[] = {2, 40, 120, 60, 4};
    const char* groups[] = {"Player", "Genre", "Country", "Language", "Station Type"};
    for (int g = 1; g <= 5; ++g) {
        AddGroup(db, g, groups[g - 1], true);
        for (int i = 1; i <= itemsPerGroup[g - 1]; ++i)
            AddItem(db, ItemId(g, i), g, std::string(groups[g - 1]) + " " + std::to_string(i),
                    true);
    }
    const double now = LocalJulianDayNow();
    for (int id = 1; id <= count; ++id) {
        // Names in an order unrelated to the ids, as a real catalog has them.
        const unsigned scrambled = static_cast<unsigned>(id) * 2654435761u;
        const std::string name = "Channel " + std::to_string(scrambled % 1000003u);
        // Only every tenth id has a last use, 0 to 44 days back: id 20 gives now - 20, id 50 gives
        // now - 5; the others stay NULL.
        const DbValue lastUse = id % 10 == 0 ? DbValue(now - (id % 45)) : DbValue(std::monostate{});
        // Every hundredth channel is a favorite.
        AddStream(db, id, name, id % 100 == 0, lastUse, true);
        for (int g = 1; g <= 5; ++g)
            AddFilter(db, id, g, ItemId(g, 1 + (id * 7 + g) % itemsPerGroup[g - 1]));
    }
    db.Commit();
}

} // namespace quendra::fixture
