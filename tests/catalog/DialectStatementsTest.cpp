// Every statement the program sends to the catalog, as the callers build
// them, run on a small catalog with known rows.
#include "CatalogTestSupport.h"

using namespace quendra;
using namespace quendra::test;

namespace {

// Each condition is appended directly after this WHERE clause and must begin with AND.
// ChannelNames then adds kOrderBySQL last, so every list comes back sorted by name.
const std::string kBaseSQL = "SELECT S.STREAM_ID, S.NAME, S.SITE, S.URL, S.LASTUSE, S.FAVORITE, "
                             "S.ISACTIVE FROM STREAMS S WHERE S.ISACTIVE = TRUE ";
const std::string kOrderBySQL = " ORDER BY S.NAME";
// Year, month and day are compared one by one, so a row matches on the calendar date and not on
// the last 24 hours. Now() is the local time, as the translation table in JetSqlTest shows.
const char* const kToday =
    " AND ( ( YEAR( Now() ) = YEAR( S.LASTUSE ) ) AND ( MONTH( Now() ) = MONTH( S.LASTUSE ) ) "
    "AND ( DAY( Now() ) = DAY( S.LASTUSE ) ) ) ";
// Now() minus LASTUSE is a difference of Julian days and keeps its fraction. With %d = 7, stream
// 103 (7 days less one minute ago, about 6.9993) passes, and 104 (about 7.0007) does not.
const char* const kWithinDays = " AND ( ( Now() - S.LASTUSE ) <= %d ) ";
// The subquery gives 1 only when FILTERS holds this group and item for the row's stream. Otherwise
// it gives NULL, and 1 = NULL is not true, so the stream is dropped.
const char* const kByItem = " AND ( 1 = ( SELECT TOP 1 1 FROM FILTERS F WHERE F.FILTERGROUP_ID = "
                            "%d AND F.GROUPITEM_ID = %d AND F.STREAM_ID = S.STREAM_ID ) ) ";
// An active item of the group is listed only when at least one FILTERS row points to it from a
// stream that is itself active. Both checks are nested existence subqueries.
const char* const kGroupItems =
    "SELECT G.GROUPITEM_ID, NAME FROM GROUPITEMS G WHERE FILTERGROUP_ID = %d AND ISACTIVE = TRUE "
    "AND ( 1 = ( SELECT TOP 1 1 FROM FILTERS F WHERE F.FILTERGROUP_ID = G.FILTERGROUP_ID AND "
    "F.GROUPITEM_ID = G.GROUPITEM_ID AND ( 1 = ( SELECT TOP 1 1 FROM  STREAMS S WHERE S.STREAM_ID "
    "= F.STREAM_ID AND S.ISACTIVE = TRUE ) ) ) )";
// Item names are not checked for ISACTIVE, so an inactive item's name still comes back. When the
// stream has no filter in the group, the inner subquery is NULL, no row returns, and QueryString
// gives its default.
const char* const kGroupItemName =
    "SELECT TOP 1 NAME FROM GROUPITEMS WHERE GROUPITEM_ID = ( SELECT TOP 1 GROUPITEM_ID FROM "
    "FILTERS WHERE STREAM_ID = %d AND FILTERGROUP_ID = %d )";
// When the stream has no filter in the group, no row comes back and QueryInt returns the default
// it was given.
const char* const kPlayerType =
    "SELECT TOP 1 GROUPITEM_ID FROM FILTERS WHERE STREAM_ID = %d AND FILTERGROUP_ID = %d";

// LASTUSE and now are Julian days, so one minute is 1/1440 of a day (about 0.000694), and kSecond
// is 1/86400 (about 0.0000116).
const double kMinute = 1.0 / (24 * 60);
const double kSecond = kMinute / 60;

// Each test gets a fresh catalog file in its own temporary folder, opened as the global
// DbConnection. ExecSQL, OpenQuery, QueryInt and QueryString all run on that global connection.
class DialectStatements : public ::testing::Test {
protected:
    TempFolder dir;
    // Set once in FillStreams. Every LASTUSE value is placed relative to it, and
    // ChannelListConditions compares against it to detect a midnight crossing.
    double now = 0;

    void SetUp() override {
        const std::string file = dir.File("catalog.dat");
        MakeCatalog(file);
        std::string error;
        // OpenDatabase must come before the Fill calls, because they run their statements through
        // the connection it sets up.
        ASSERT_TRUE(OpenDatabase(MakeConnectionString(file), error)) << error;
        FillGroupsAndItems();
        FillStreams();
        FillFilters();
    }
    // Releases the global connection before the fixture's dir member deletes the folder, so no
    // later test sees this catalog.
    void TearDown() override { DbConnection.reset(); }

    void Group(int id, const char* name) {
        // Names go in as double-quoted texts, the way the program writes them. The translator
        // turns these into SQLite strings.
        ExecSQL(Fmt("INSERT INTO FILTERGROUPS (FILTERGROUP_ID, NAME, UPDATE_COUNT, ISACTIVE) "
                    "VALUES (%d, \"%s\", %d, TRUE)",
                    id, name, 1));
    }
    void Item(int id, int group, const char* name) {
        ExecSQL(Fmt("INSERT INTO GROUPITEMS (GROUPITEM_ID, FILTERGROUP_ID, NAME, UPDATE_COUNT, "
                    "ISACTIVE) VALUES (%d, %d, \"%s\", %d, TRUE)",
                    id, group, name, 1));
    }
    void Stream(int id, const char* name, int updateCount) {
        // Every stream gets the same SITE and URL. The updateCount given here is the 7 that
        // SynchronisationStatements reads back.
        ExecSQL(Fmt("INSERT INTO STREAMS (STREAM_ID, NAME, SITE, URL, UPDATE_COUNT, ISACTIVE) "
                    "VALUES (%d, \"%s\", \"%s\", \"%s\", %d, TRUE)",
                    id, name, "http://site", "http://stream", updateCount));
    }
    void Deactivate(const char* table, const char* idColumn, int id) {
        // The table and column names are pasted in with %s, so the same helper serves all three
        // tables.
        ExecSQL(Fmt("UPDATE %s SET ISACTIVE = FALSE WHERE %s = %d", table, idColumn, id));
    }
    void Filters(int stream, std::vector<std::pair<int, int>> pairs) {
        // Deletes first because PK_FILTERS is unique on (STREAM_ID, FILTERGROUP_ID), so re-adding
        // a group for the same stream would fail. An empty list just clears the stream's filters.
        ExecSQL("DELETE FROM FILTERS WHERE STREAM_ID = " + std::to_string(stream));
        for (auto [group, item] : pairs)
            ExecSQL(Fmt("INSERT INTO FILTERS (STREAM_ID, FILTERGROUP_ID, GROUPITEM_ID) "
                        "VALUES(%d, %d, %d)",
                        stream, group, item));
    }
    void LastUse(int stream, double julianDay) {
        // Binding the Julian day as a double keeps its fraction. Statements built with %d could
        // only store whole days.
        ExecSQL("UPDATE STREAMS SET LASTUSE = ? WHERE STREAM_ID = ?",
                {julianDay, std::int64_t{stream}});
    }

    void FillGroupsAndItems() {
        for (auto [id, name] : std::vector<std::pair<int, const char*>>{{1, "Player"},
                                                                        {2, "Genre"},
                                                                        {3, "Country"},
                                                                        {4, "Language"},
                                                                        {5, "Type"},
                                                                        {6, "Old"}})
            Group(id, name);
        // Group 6 stays in the table but inactive, so the filter panel lists groups 1 to 5 while
        // the existence checks still find 6.
        Deactivate("FILTERGROUPS", "FILTERGROUP_ID", 6);
        Item(1, 1, "Real");
        Item(2, 1, "Windows");
        Item(30, 3, "France");
        Item(31, 3, "Peru");
        Item(32, 3, "Chad");   // only an inactive channel has it
        Item(33, 3, "Nepal");  // made inactive
        Item(40, 4, "French"); // no channel has it
        Deactivate("GROUPITEMS", "GROUPITEM_ID", 33);
    }

    // LASTUSE around today's midnight and around the 7-day boundary.
    void FillStreams() {
        // The apostrophe in "Alpha's Rock" must survive both the quoting and the sort. Hotel (107)
        // is made inactive below.
        const char* names[] = {"Alpha's Rock", "Bravo",   "Charlie", "Delta",
                               "Echo",         "Foxtrot", "Golf",    "Hotel"};
        for (int i = 0; i < 8; ++i)
            Stream(100 + i, names[i], 7);
        Deactivate("STREAMS", "STREAM_ID", 107);
        // Stream 107 is a favourite but inactive, so the favourite condition returns only Alpha's
        // Rock.
        ExecSQL("UPDATE STREAMS SET FAVORITE = TRUE WHERE STREAM_ID = 100 OR STREAM_ID = 107");
        now = LocalJulianDayNow();
        LocalDateTime midnight = LocalFromJulianDay(now);
        // Zeroing the time fields of now gives today's local midnight.
        midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
        const double todayStart = JulianDayFromLocal(midnight);
        LastUse(100, now);
        // Bravo (one second after midnight) and Charlie (one second before) are both within 24
        // hours of now, but only Bravo shares today's date.
        LastUse(101, todayStart + kSecond);
        LastUse(102, todayStart - kSecond);
        // Delta and Echo sit one minute either side of the 7-day boundary. Foxtrot (105) keeps a
        // NULL LASTUSE and so never matches a date condition.
        LastUse(103, now - 7 + kMinute);
        LastUse(104, now - 7 - kMinute);
        // At 29.9 days, Golf is inside only the 30-day window.
        LastUse(106, now - 29.9);
        // Hotel is used now but is inactive, so it is kept out of every list.
        LastUse(107, now);
    }

    void FillFilters() {
        // Stream 100 holds Windows and France, 101 holds Real and Peru, and 102 holds France.
        // Stream 103 holds only the inactive item Nepal, and 107, which is inactive, holds Chad.
        // Streams 104 to 106 have no filters.
        Filters(100, {{1, 2}, {3, 30}});
        Filters(101, {{1, 1}, {3, 31}});
        Filters(102, {{3, 30}});
        Filters(103, {{3, 33}});
        Filters(107, {{3, 32}});
    }

    std::vector<std::string> ChannelNames(const std::string& condition) {
        std::vector<std::string> names;
        // Builds the statement the way the program does: the base, then the condition, then the
        // order.
        auto query = OpenQuery(kBaseSQL + condition + kOrderBySQL, true);
        for (; !query->Eof(); query->Next())
            names.push_back(query->FieldByName("NAME").AsString());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(DialectStatements, FilterPanelLists) {
    EXPECT_EQ(Rows(*DbConnection, "SELECT FILTERGROUP_ID, NAME FROM FILTERGROUPS WHERE ISACTIVE = "
                                  "TRUE ORDER BY FILTERGROUP_ID"),
              Names({"1|Player", "2|Genre", "3|Country", "4|Language", "5|Type"}));

    struct Case {
        int group;
        std::vector<std::string> items;
    };
    // Negative ids match no group, so their lists are empty.
    const Case cases[] = {
        {3, {"30|France", "31|Peru"}}, // not Chad (inactive channel), not Nepal (inactive item)
        {1, {"1|Real", "2|Windows"}},
        {4, {}}, // no channel has its item
        {-3, {}},
        {-2, {}},
    };
    for (const Case& c : cases) {
        auto rows = Rows(*DbConnection, Fmt(kGroupItems, c.group));
        // kGroupItems has no ORDER BY, so rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.items) << "group " << c.group;
    }
}

TEST_F(DialectStatements, ChannelListConditions) {
    struct Case {
        std::string condition;
        Names names;
    };
    const Case cases[] = {
        {"", {"Alpha's Rock", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"}},
        {" AND 1 = 2 ", {}},
        {" AND S.FAVORITE = TRUE ", {"Alpha's Rock"}},
        // Calendar date, not the last 24 hours: Charlie ran one second before midnight.
        {kToday, {"Alpha's Rock", "Bravo"}},
        // Differences in days with their fraction: Delta is a minute inside, Echo a minute out.
        {Fmt(kWithinDays, 7), {"Alpha's Rock", "Bravo", "Charlie", "Delta"}},
        {Fmt(kWithinDays, 14), {"Alpha's Rock", "Bravo", "Charlie", "Delta", "Echo"}},
        {Fmt(kWithinDays, 30), {"Alpha's Rock", "Bravo", "Charlie", "Delta", "Echo", "Golf"}},
        {Fmt(kByItem, 3, 30), {"Alpha's Rock", "Charlie"}},
        {Fmt(kByItem, 1, 1), {"Bravo"}},
        {Fmt(kByItem, 3, 32), {}}, // its only channel is inactive
    };
    // All queries run before the date check, so a single decision to skip covers every result.
    std::vector<Names> actual;
    for (const Case& c : cases)
        actual.push_back(ChannelNames(c.condition));
    // If midnight passed after now was taken, the rows placed around midnight and around the 7-day
    // boundary would fall on the other side.
    if (LocalFromJulianDay(LocalJulianDayNow()).day != LocalFromJulianDay(now).day)
        GTEST_SKIP() << "midnight passed during the test; the history rows no longer fit";
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], cases[i].names) << cases[i].condition;
}

TEST_F(DialectStatements, ChannelListFieldsKeepTheirTypes) {
    // Only stream 100 holds item 2 of group 1, so exactly one row is expected.
    auto query = OpenQuery(kBaseSQL + Fmt(kByItem, 1, 2) + kOrderBySQL, true);
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldByName("STREAM_ID").AsInteger(), 100);
    EXPECT_TRUE(query->FieldByName("FAVORITE").AsBoolean());
    EXPECT_TRUE(query->FieldByName("ISACTIVE").AsBoolean());
    // LASTUSE was bound as a double and comes back within one second of now.
    EXPECT_NEAR(query->FieldByName("LASTUSE").AsFloat(), now, kSecond);
    EXPECT_EQ(query->FieldByName("URL").AsString(), "http://stream");
    // The raw value must be the double alternative, not a text form of the date.
    EXPECT_TRUE(std::holds_alternative<double>(query->FieldByName("LASTUSE").Value()));
    query->Next();
    EXPECT_TRUE(query->Eof());
}

TEST_F(DialectStatements, StatusBarAndPlayerLookups) {
    EXPECT_EQ(QueryString(Fmt(kGroupItemName, 100, 3), "", true), "France");
    // Stream 103's only filter in group 3 is the inactive Nepal, and its name is still returned.
    EXPECT_EQ(QueryString(Fmt(kGroupItemName, 103, 3), "", true), "Nepal"); // inactive item shown
    // Foxtrot has no filters, so the default "" comes back.
    EXPECT_EQ(QueryString(Fmt(kGroupItemName, 105, 3), "", true), "");
    EXPECT_EQ(QueryInt(Fmt(kPlayerType, 100, 1), 0), 2);
    EXPECT_EQ(QueryInt(Fmt(kPlayerType, 101, 1), 0), 1);
    EXPECT_EQ(QueryInt(Fmt(kPlayerType, 105, 1), 0), 0);
}

TEST_F(DialectStatements, RunningAChannelStoresLastUse) {
    // Storing now for Foxtrot (105), whose LASTUSE was NULL, brings it into today's list, sorted
    // after Bravo.
    ExecSQL("UPDATE STREAMS SET LASTUSE = ? WHERE STREAM_ID = ?",
            {LocalJulianDayNow(), std::int64_t{105}});
    EXPECT_EQ(ChannelNames(kToday), Names({"Alpha's Rock", "Bravo", "Foxtrot"}));
}

TEST_F(DialectStatements, SynchronisationStatements) {
    // Seven of the eight streams are active.
    EXPECT_EQ(
        Rows(*DbConnection, Fmt("SELECT %s FROM %s WHERE ISACTIVE = TRUE", "STREAM_ID", "STREAMS"))
            .size(),
        7u);
    const char* count = "SELECT UPDATE_COUNT FROM %s WHERE %s = %d";
    EXPECT_EQ(QueryInt(Fmt(count, "STREAMS", "STREAM_ID", 100), -1), 7);
    // No stream 999 exists, so QueryInt returns its default -1.
    EXPECT_EQ(QueryInt(Fmt(count, "STREAMS", "STREAM_ID", 999), -1), -1);
    // The counter of the inactive item 33 is still readable.
    EXPECT_EQ(QueryInt(Fmt(count, "GROUPITEMS", "GROUPITEM_ID", 33), -1), 1);

    // The existence tests find inactive rows too.
    EXPECT_EQ(QueryInt("SELECT TOP 1 1 FROM STREAMS WHERE STREAM_ID = " + std::to_string(107), 0),
              1);
    EXPECT_EQ(QueryInt("SELECT TOP 1 1 FROM STREAMS WHERE STREAM_ID = " + std::to_string(999), 0),
              0);
    EXPECT_EQ(QueryInt("SELECT TOP 1 1 FROM FILTERGROUPS WHERE FILTERGROUP_ID = 6", 0), 1);
    EXPECT_EQ(QueryInt("SELECT TOP 1 1 FROM GROUPITEMS WHERE GROUPITEM_ID = 99", 0), 0);

    // The new name holds single quotes, which the translation into a SQLite string must double.
    ExecSQL(Fmt("UPDATE FILTERGROUPS SET ISACTIVE = TRUE, UPDATE_COUNT = %d, NAME = \"%s\" WHERE "
                "FILTERGROUP_ID = %d",
                2, "Old 'again'", 6));
    // Reactivates item 33 and moves it from group 3 to group 4.
    ExecSQL(Fmt("UPDATE GROUPITEMS SET ISACTIVE = TRUE, UPDATE_COUNT = %d, NAME = \"%s\", "
                "FILTERGROUP_ID = %d WHERE GROUPITEM_ID = %d",
                3, "Nepal", 4, 33));
    // The URL holds ?, & and single quotes inside a quoted text. The ? there must stay text and
    // not become a placeholder.
    ExecSQL(Fmt("UPDATE STREAMS SET ISACTIVE = TRUE, UPDATE_COUNT = %d, NAME = \"%s\", SITE = "
                "\"%s\", URL = \"%s\" WHERE STREAM_ID = %d",
                8, "Hotel 'new'", "http://h", "mms://h?a=1&b='2'", 107));
    // ISACTIVE reads back as 1, because LOGICAL columns store TRUE as an integer.
    EXPECT_EQ(Rows(*DbConnection, "SELECT NAME, UPDATE_COUNT, ISACTIVE FROM FILTERGROUPS WHERE "
                                  "FILTERGROUP_ID = 6"),
              Names({"Old 'again'|2|1"}));
    EXPECT_EQ(Rows(*DbConnection, "SELECT FILTERGROUP_ID, ISACTIVE FROM GROUPITEMS WHERE "
                                  "GROUPITEM_ID = 33"),
              Names({"4|1"}));
    EXPECT_EQ(Rows(*DbConnection, "SELECT NAME, URL, UPDATE_COUNT, ISACTIVE FROM STREAMS WHERE "
                                  "STREAM_ID = 107"),
              Names({"Hotel 'new'|mms://h?a=1&b='2'|8|1"}));

    // An empty list removes every filter of stream 100, so the player lookup falls back to its
    // default.
    Filters(100, {});
    EXPECT_EQ(QueryInt(Fmt(kPlayerType, 100, 1), 0), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FILTERS WHERE STREAM_ID = 100", -1), 0);
}

TEST_F(DialectStatements, SchemaHasItsTablesIndexesAndDefaults) {
    // NOT LIKE "sqlite%" leaves out the indexes SQLite makes for itself, so only the eight indexes
    // of the schema script are listed.
    EXPECT_EQ(Rows(*DbConnection, "SELECT name FROM sqlite_master WHERE type = \"index\" AND name "
                                  "NOT LIKE \"sqlite%\" ORDER BY name"),
              Names({"IDX_FILTERGROUPS_ACTIVE", "IDX_FILTERS_FILTER", "IDX_GROUPITEMS_GROUP_ID",
                     "IDX_STREAMS_ACTIVE", "PK_FILTERGROUPS", "PK_FILTERS", "PK_GROUPITEMS",
                     "PK_STREAMS"}));
    ExecSQL("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (500, \"Minimal\")");
    // SITE and LASTUSE have no default and stay NULL. FAVORITE defaults to FALSE (0), UPDATE_COUNT
    // to 0, and ISACTIVE to TRUE (1).
    EXPECT_EQ(Rows(*DbConnection, "SELECT SITE, FAVORITE, LASTUSE, UPDATE_COUNT, ISACTIVE FROM "
                                  "STREAMS WHERE STREAM_ID = 500"),
              Names({"NULL|0|NULL|0|1"}));
    EXPECT_THROW(ExecSQL("INSERT INTO STREAMS (STREAM_ID) VALUES (501)"), DbError); // NAME NOT NULL
    // Stream 500 already exists, and the unique index PK_STREAMS refuses a second row with that
    // id.
    EXPECT_THROW(ExecSQL("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (500, \"Twice\")"), DbError);
    // Stream 101 already holds group 1 (item 1). PK_FILTERS allows one item per stream and group,
    // so this insert fails.
    EXPECT_THROW(ExecSQL("INSERT INTO FILTERS (STREAM_ID, FILTERGROUP_ID, GROUPITEM_ID) "
                         "VALUES(101, 1, 2)"),
                 DbError);
}

} // namespace
