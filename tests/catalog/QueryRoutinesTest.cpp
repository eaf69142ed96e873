/*
 * Tests the catalog's query helpers against a fresh catalog that holds three streams. QueryInt and
 * QueryString return a default when no row or a NULL comes back, and they pass database errors on
 * as DbError. ExecSQL and OpenQuery run text with bound values through statements that the
 * connection caches by SQL text. The fixture opens the shared DbConnection in SetUp and drops it
 * in TearDown, so every test starts from the same three rows. Calls without an explicit connection
 * use that global one.
 */
#include "catalog/CachedStatement.h"

#include "CatalogTestSupport.h"

#include <sqlite3.h>

#include <cmath>

using namespace quendra;
using namespace quendra::test;

namespace {

class QueryRoutines : public ::testing::Test {
protected:
    TempFolder dir;
    // file is built from dir during member initialisation, so dir must stay declared before it.
    std::string file = dir.File("catalog.dat");

    void SetUp() override {
        MakeCatalog(file);
        std::string error;
        ASSERT_TRUE(OpenDatabase(MakeConnectionString(file), error)) << error;
        // Streams 1 to 3 get names S1 to S3 and a NULL SITE, the three rows every test counts on.
        for (int id = 1; id <= 3; ++id)
            ExecSQL(Fmt("INSERT INTO STREAMS (STREAM_ID, NAME, SITE) VALUES (%d, \"S%d\", NULL)",
                        id, id));
    }
    // Dropping the connection here closes the catalog before dir removes its folder.
    void TearDown() override { DbConnection.reset(); }
};

TEST_F(QueryRoutines, QueryIntDefaultsAndValues) {
    EXPECT_EQ(QueryInt("SELECT STREAM_ID FROM STREAMS WHERE STREAM_ID = 99", -7), -7);
    // A NULL value yields the default, just as a missing row does.
    EXPECT_EQ(QueryInt("SELECT SITE FROM STREAMS WHERE STREAM_ID = 1", -7), -7);
    // Only the first column of the first row counts, and the descending order puts 3 first.
    EXPECT_EQ(QueryInt("SELECT STREAM_ID, NAME FROM STREAMS ORDER BY STREAM_ID DESC", 0), 3);
    // A real zero comes back as 0 and is not mistaken for a missing value.
    EXPECT_EQ(QueryInt("SELECT 0", 5), 0);
    // 4294967298 is 2^32 + 2, so keeping only the low 32 bits leaves 2.
    EXPECT_EQ(QueryInt("SELECT 4294967298", 0), 2) << "low 32 bits of a wider value";
    EXPECT_EQ(QueryInt("SELECT -2", 0), -2);
}

TEST_F(QueryRoutines, QueryStringTrimAndDefault) {
    ExecSQL("UPDATE STREAMS SET SITE = ? WHERE STREAM_ID = 1", {std::string(" \t  ")});
    ExecSQL("UPDATE STREAMS SET SITE = ? WHERE STREAM_ID = 2", {std::string("\r\n site\x01 ")});
    const char* site = "SELECT SITE FROM STREAMS WHERE STREAM_ID = %d";
    EXPECT_EQ(QueryString(Fmt(site, 1), "dflt", true), "")
        << "blanks trim to empty, not the default";
    EXPECT_EQ(QueryString(Fmt(site, 2), "dflt", true), "site");
    EXPECT_EQ(QueryString(Fmt(site, 2), "dflt", false), "\r\n site\x01 ");
    EXPECT_EQ(QueryString(Fmt(site, 3), "  dflt ", true), "  dflt ") << "null: default untrimmed";
    EXPECT_EQ(QueryString(Fmt(site, 99), "  dflt ", true), "  dflt ")
        << "no row: default untrimmed";
}

// After a failing statement the cached statement is free again and works.
TEST_F(QueryRoutines, ErrorsPassOnAndReleaseTheStatement) {
    // abs of the smallest 64-bit integer overflows, so SQLite raises an error only when a matching
    // row is actually evaluated.
    const std::string overflow =
        "SELECT abs(-9223372036854775808) FROM STREAMS WHERE STREAM_ID = ?";
    // Failing twice in a row shows that the first failure left the cached statement reset and
    // usable.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(QueryInt(*DbConnection, overflow, 0, {std::int64_t{1}}), DbError);
    // With id 99 no row matches, so abs never runs and the default 9 comes back.
    EXPECT_EQ(QueryInt(*DbConnection, overflow, 9, {std::int64_t{99}}), 9);
    EXPECT_THROW(QueryString("SELECT NOSUCH FROM STREAMS", "", true), DbError);
    EXPECT_THROW(ExecSQL("UPDATE NOSUCH SET A = 1"), DbError);
    // Two statements in one text are rejected as a whole.
    EXPECT_THROW(ExecSQL("DELETE FROM STREAMS; DROP TABLE STREAMS"), DbError);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM STREAMS", 0), 3) << "nothing of the rejected text ran";
}

TEST_F(QueryRoutines, BoundTextsAreStoredVerbatim) {
    const std::string name = "Rock \"n\" 'Roll'; DROP TABLE STREAMS; --";
    // The name is bound as a value, so its quotes, semicolons and dashes are stored as plain text
    // and never run as SQL.
    ExecSQL("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (?, ?)", {std::int64_t{10}, name});
    EXPECT_EQ(QueryString(*DbConnection, "SELECT NAME FROM STREAMS WHERE STREAM_ID = ?", "", false,
                          {std::int64_t{10}}),
              name);
    // Binding one value where two placeholders wait is an error; the missing value is not filled
    // in.
    EXPECT_THROW(ExecSQL("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (?, ?)", {std::int64_t{11}}),
                 DbError);
}

// A text still open in one query gets a statement of its own for the next
// user, and the first query's rows are not disturbed.
TEST_F(QueryRoutines, CachedStatementReusedAndNotSharedWhileOpen) {
    CatalogConnection& c = *DbConnection;
    const std::string sql = "SELECT STREAM_ID FROM STREAMS WHERE STREAM_ID >= ? ORDER BY STREAM_ID";
    sqlite3_stmt* first = nullptr;
    {
        auto open = OpenQuery(c, sql, true, {std::int64_t{1}});
        first = c.Prepare("SELECT 1")->Get(); // unrelated text, just to use the cache
        EXPECT_EQ(open->Fields(0).AsInteger(), 1);
        // The text is busy in open, so this query needs a second statement and gets one; with a
        // bound 3 it yields 3.
        EXPECT_EQ(QueryInt(c, sql, 0, {std::int64_t{3}}), 3);
        auto second = c.Prepare(sql);
        open->Next();
        EXPECT_EQ(open->Fields(0).AsInteger(), 2);
        EXPECT_EQ(QueryInt(c, sql, 0, {std::int64_t{2}}), 2);
        open->Next();
        EXPECT_EQ(open->Fields(0).AsInteger(), 3);
        open->Next();
        EXPECT_TRUE(open->Eof());
        // first ends up holding the statement that served the text while open was still busy.
        first = second->Get();
    }
    auto a = c.Prepare(sql);
    auto b = c.Prepare(sql);
    // Two holders of the same text at the same time get two different statements.
    EXPECT_NE(a->Get(), b->Get());
    EXPECT_NE(a->Get(), first) << "the extra statement of the busy time is not kept";
    const sqlite3_stmt* cached = a->Get();
    a.reset();
    // Once a is released, its statement goes back to the cache and the next Prepare hands it out
    // again.
    EXPECT_EQ(c.Prepare(sql)->Get(), cached) << "an idle statement is reused";
}

// Many distinct texts push old statements out of the cache; one still in use
// by an open query lives on until the query lets it go.
TEST_F(QueryRoutines, EvictedStatementOutlivesItsOpenQuery) {
    auto open = OpenQuery("SELECT STREAM_ID FROM STREAMS ORDER BY STREAM_ID", true);
    // 500 distinct texts pass through the cache while open still holds its statement.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(QueryInt("SELECT " + std::to_string(i), -1), i);
    int seen = 0;
    for (; !open->Eof(); open->Next())
        EXPECT_EQ(open->Fields(0).AsInteger(), ++seen);
    EXPECT_EQ(seen, 3);
}

TEST_F(QueryRoutines, ReusedStatementStartsWithoutOldBindings) {
    EXPECT_EQ(QueryInt(*DbConnection, "SELECT ?", 0, {std::int64_t{5}}), 5);
    auto statement = DbConnection->Prepare("SELECT ?");
    // Nothing is bound this time, so the placeholder reads NULL; a leftover 5 from the earlier
    // query would show up here.
    ASSERT_EQ(statement->Step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(statement->Get(), 0), SQLITE_NULL);
}

TEST_F(QueryRoutines, ClosingTheConnectionEndsOpenQueriesSafely) {
    auto query = OpenQuery("SELECT STREAM_ID FROM STREAMS", true);
    DbConnection->Close();
    // Stepping a query whose connection has been closed raises DbError.
    EXPECT_THROW(query->Next(), DbError);
    query.reset();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM STREAMS", 0), 3) << "the next statement reopens";
}

// WAL: a worker's own connection writes while the list keeps its cursor open.
TEST_F(QueryRoutines, SecondConnectionWritesWhileAQueryIsOpen) {
    auto list = OpenQuery("SELECT STREAM_ID FROM STREAMS ORDER BY STREAM_ID", true);
    ASSERT_FALSE(list->Eof());
    // worker is a separate connection to the same file, as a second thread's connection would be.
    CatalogConnection worker(MakeConnectionString(file));
    worker.Begin();
    worker.Exec("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (50, \"New\")");
    worker.Commit();
    int seen = 0;
    for (; !list->Eof(); list->Next())
        ++seen;
    EXPECT_EQ(seen, 3) << "the open cursor keeps its snapshot";
    list.reset();
    // After the cursor is released, the shared connection sees the committed row: 3 + 1 = 4.
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM STREAMS", 0), 4);
}

TEST(LocalJulianDay, MatchesSqliteLocalTimeAndConvertsBothWays) {
    TempFolder dir;
    MakeCatalog(dir.File("c.dat"));
    CatalogConnection c(MakeConnectionString(dir.File("c.dat")));
    auto query = OpenQuery(c, "SELECT Now()", true);
    // The SQL Now() and LocalJulianDayNow are read a moment apart, so they may differ by up to two
    // seconds, which is 2/86400 of a day.
    EXPECT_NEAR(query->Fields(0).AsFloat(), LocalJulianDayNow(), 2.0 / 86400);

    // Noon on 1 January 2000 is Julian day 2451545.0.
    EXPECT_DOUBLE_EQ(JulianDayFromLocal({2000, 1, 1, 12, 0, 0, 0}), 2451545.0);
    // Each moment must survive the trip to a Julian day and back, down to the millisecond,
    // including the last millisecond of a leap day.
    for (LocalDateTime t :
         {LocalDateTime{2024, 2, 29, 23, 59, 59, 999}, LocalDateTime{1999, 12, 31, 0, 0, 0, 1},
          LocalDateTime{2038, 1, 19, 3, 14, 8, 0}}) {
        const LocalDateTime back = LocalFromJulianDay(JulianDayFromLocal(t));
        EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second,
                           back.millisecond),
                  std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond));
    }
}

} // namespace
