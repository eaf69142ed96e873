/*
 * Checks TranslateJetSql, which turns the Jet-style text the program writes into SQLite text. It
 * does this three ways: against a table of input and output pairs, against malformed inputs that
 * must throw DbError, and by running translated statements on a scratch catalog. The scratch
 * catalogs come from MakeCatalog, and the statements go through CatalogConnection, QueryInt,
 * QueryString and Rows. The last test calls sqlite3_prepare_v2 directly on the connection's
 * handle, with no translation, to show what SQLite itself does with a double-quoted word.
 */
#include "catalog/JetSql.h"

#include "CatalogTestSupport.h"

#include <sqlite3.h>

using namespace quendra;
using namespace quendra::test;

namespace {

struct Translation {
    const char* jet;
    const char* sqlite;
};

// A TOP inside a subquery becomes LIMIT before that subquery's closing parenthesis. VARCHAR and
// MEMO become TEXT COLLATE NOCASE, LOGICAL becomes INTEGER, and DATE becomes REAL, but only in the
// column list of CREATE TABLE. A bracketed name becomes a double-quoted name. "1--1" becomes "1-
// -1", which computes 1 - (-1).
const Translation kTranslations[] = {
    // TOP n becomes LIMIT n at the end of its own SELECT, after ORDER BY.
    {"SELECT TOP 1 1 FROM STREAMS WHERE STREAM_ID = 5",
     "SELECT 1 FROM STREAMS WHERE STREAM_ID = 5 LIMIT 1"},
    {"SELECT TOP 10 NAME FROM STREAMS ORDER BY NAME",
     "SELECT NAME FROM STREAMS ORDER BY NAME LIMIT 10"},
    {"select distinct top 2 NAME from T", "select distinct NAME from T LIMIT 2"},
    {"SELECT TOP 1 NAME FROM GROUPITEMS WHERE GROUPITEM_ID = ( SELECT TOP 1 GROUPITEM_ID FROM "
     "FILTERS WHERE STREAM_ID = 7 AND FILTERGROUP_ID = 3 )",
     "SELECT NAME FROM GROUPITEMS WHERE GROUPITEM_ID = ( SELECT GROUPITEM_ID FROM FILTERS WHERE "
     "STREAM_ID = 7 AND FILTERGROUP_ID = 3 LIMIT 1 ) LIMIT 1"},
    {"SELECT A FROM T WHERE ( 1 = ( SELECT TOP 1 1 FROM F WHERE ( 1 = ( SELECT TOP 1 1 FROM S ) ) "
     ") ) ORDER BY A",
     "SELECT A FROM T WHERE ( 1 = ( SELECT 1 FROM F WHERE ( 1 = ( SELECT 1 FROM S LIMIT 1 ) ) "
     "LIMIT 1 ) ) ORDER BY A"},
    {"SELECT TOP 3 A FROM T;", "SELECT A FROM T LIMIT 3;"},
    // Double-quoted texts become SQLite texts; the word TOP inside one is text.
    {"UPDATE T SET NAME = \"Rock 'n' Roll\" WHERE ID = 1",
     "UPDATE T SET NAME = 'Rock ''n'' Roll' WHERE ID = 1"},
    {"SELECT \"TOP 5\", \"say \"\"hi\"\"\", 'kept' FROM T",
     "SELECT 'TOP 5', 'say \"hi\"', 'kept' FROM T"},
    {"SELECT \"\" FROM T", "SELECT '' FROM T"},
    {"SELECT [ODD NAME] FROM T", "SELECT \"ODD NAME\" FROM T"},
    // Dates.
    {"SELECT Now() - S.LASTUSE FROM STREAMS S",
     "SELECT julianday('now','localtime') - S.LASTUSE FROM STREAMS S"},
    {"YEAR( Now() ) = YEAR( S.LASTUSE ) AND MONTH(X) = DAY(Y)",
     "CAST(strftime('%Y', julianday('now','localtime') ) AS INTEGER) = CAST(strftime('%Y', "
     "S.LASTUSE ) AS INTEGER) AND CAST(strftime('%m',X) AS INTEGER) = CAST(strftime('%d',Y) AS "
     "INTEGER)"},
    // Names that only look like the functions or types stay names.
    {"SELECT S.DAY, YEAR, DATE, NOW FROM S", "SELECT S.DAY, YEAR, DATE, NOW FROM S"},
    // Column types, only in the column list of CREATE TABLE.
    {"CREATE TABLE T (   A INTEGER NOT NULL,   B VARCHAR(100) NOT NULL,   C MEMO,   D LOGICAL "
     "DEFAULT FALSE NOT NULL,   E DATE,   [DATE] DATE )",
     "CREATE TABLE T (   A INTEGER NOT NULL,   B TEXT COLLATE NOCASE NOT NULL,   C TEXT "
     "COLLATE NOCASE,   D INTEGER DEFAULT "
     "FALSE NOT NULL,   E REAL,   \"DATE\" REAL )"},
    {"CREATE INDEX IDX_A ON T (DATE, MEMO)", "CREATE INDEX IDX_A ON T (DATE, MEMO)"},
    // Placeholders and TRUE/FALSE pass unchanged; two minus signs never form a comment.
    {"UPDATE T SET A = ?, B = TRUE WHERE C = FALSE",
     "UPDATE T SET A = ?, B = TRUE WHERE C = FALSE"},
    {"SELECT 1--1", "SELECT 1- -1"},
};

TEST(JetSql, TranslatesEachConstruct) {
    // A failing pair reports its Jet text.
    for (const Translation& t : kTranslations)
        EXPECT_EQ(TranslateJetSql(t.jet), t.sqlite) << t.jet;
}

TEST(JetSql, RejectsMalformedText) {
    // Covers unclosed quotes and brackets, unbalanced parentheses, a TOP that is not a plain whole
    // number, TOP with PERCENT, and TOP in a UNION statement.
    for (const char* bad :
         {"SELECT \"open", "SELECT 'open", "SELECT [open", "SELECT (1", "SELECT 1)",
          "SELECT TOP X FROM T", "SELECT TOP 1.5 A FROM T", "SELECT TOP 1abc A FROM T",
          "SELECT TOP 5 PERCENT A FROM T", "SELECT TOP 1 A FROM T UNION SELECT B FROM U"})
        EXPECT_THROW(TranslateJetSql(bad), DbError) << bad;
}

// The translated statements also run: a fixture-free check on a scratch catalog.
TEST(JetSql, TranslatedTextRunsOnSqlite) {
    TempFolder dir;
    MakeCatalog(dir.File("c.dat"));
    CatalogConnection c(MakeConnectionString(dir.File("c.dat")));
    // If "--" had started a comment, the result would be 1, not 2.
    EXPECT_EQ(QueryInt(c, "SELECT 1--1", 0), 2);
    std::int64_t id = 0;
    // Ids are bound as int64 values 1 to 4 and names as strings.
    for (const char* name : {"bravo", "Alpha", "charlie", "Delta"})
        c.Exec("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (?, ?)", {++id, std::string(name)});
    // The names are VARCHAR, so they become NOCASE text, and lower and upper case interleave in
    // the sort.
    EXPECT_EQ(Rows(c, "SELECT NAME FROM STREAMS ORDER BY NAME"),
              std::vector<std::string>({"Alpha", "bravo", "charlie", "Delta"}));
    // NOCASE also makes the comparison with "ALPHA" match Alpha.
    EXPECT_EQ(QueryString(c, "SELECT NAME FROM STREAMS WHERE NAME = \"ALPHA\"", "", false),
              "Alpha");
    // Doubled double quotes collapse to one, and the single quote is kept.
    EXPECT_EQ(QueryString(c, "SELECT \"it's \"\"quoted\"\"\"", "", false), "it's \"quoted\"");
    // The expected 20000101 is year 2000 × 10000 + month 1 × 100 + day 1, for Julian day
    // 2451545.0.
    EXPECT_EQ(
        QueryInt(c, "SELECT YEAR(2451545.0) * 10000 + MONTH(2451545.0) * 100 + DAY(2451545.0)", 0),
        20000101);
}

// Double-quoted strings are never taken for column names.
TEST(JetSql, DoubleQuotedStringsStayStringsAndSqliteRefusesThemRaw) {
    TempFolder dir;
    MakeCatalog(dir.File("c.dat"));
    CatalogConnection c(MakeConnectionString(dir.File("c.dat")));
    c.Exec("INSERT INTO STREAMS (STREAM_ID, NAME, URL) VALUES (1, \"One\", \"http://one\")");
    EXPECT_EQ(QueryString(c, "SELECT \"URL\" FROM STREAMS WHERE STREAM_ID = 1", "", false), "URL");

    sqlite3_stmt* raw = nullptr;
    // Handle() gives the sqlite3 pointer, so this statement skips TranslateJetSql.
    const int rc =
        sqlite3_prepare_v2(c.Handle(), "SELECT \"NOSUCHNAME\" FROM STREAMS", -1, &raw, nullptr);
    // The statement is finalized before the checks, so it is released whatever the result.
    sqlite3_finalize(raw);
    EXPECT_NE(rc, SQLITE_OK) << "double-quoted string literals must be switched off";
    EXPECT_NE(std::string(sqlite3_errmsg(c.Handle())).find("no such column"), std::string::npos);
}

} // namespace
