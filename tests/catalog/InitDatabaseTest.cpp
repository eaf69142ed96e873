// Start-up: the catalog is built from the template when missing and opened;
// every failure shows one error box and ends the process with code 1.
#include "CatalogTestSupport.h"

using namespace quendra;
using namespace quendra::test;

namespace {

// Every failure message starts with the hook's "Error: " prefix, then this text. Each test appends
// the detail and a closing double quote.
const std::string kBoxStart = "Error: Database error - application will be closed!\r\"";

// Runs InitDatabase and returns the exit code it ended with, or -1 when it returned.
int RunInitDatabase(MessageAndExitHooks& hooks) {
    // The exit hook throws ExitCalled, so ExitProcess unwinds to this point instead of ending the
    // test program. A normal return gives -1.
    try {
        InitDatabase();
        return -1;
    } catch (const ExitCalled& exit) {
        // Each exit must follow exactly one message box.
        EXPECT_EQ(hooks.messages.size(), 1u);
        return exit.code;
    }
}

// The hooks member is built with the fixture and puts back the previous handlers when the fixture
// is destroyed.
class InitDatabaseTest : public ::testing::Test {
protected:
    TempFolder dir;
    MessageAndExitHooks hooks;

    void SetUp() override {
        // Each test starts with no connection, so the DbConnection checks see only what
        // InitDatabase set. DatabaseFileName points into the empty temporary folder, so the
        // catalog starts out missing.
        DbConnection.reset();
        DatabaseFileName = dir.File("quendra.dat");
        TemplateDatabaseFileName = TemplateBesideTests();
    }
    void TearDown() override { DbConnection.reset(); }

    // A copy of the template that already holds a table of the schema.
    std::string TemplateWithTable(const char* table) {
        // Because the copy already holds a table named after one in the schema, that table's
        // CREATE TABLE fails partway through creation.
        const std::string file = dir.File("template-with-table.dat");
        std::filesystem::copy_file(TemplateBesideTests(), file);
        CatalogConnection c(MakeConnectionString(file));
        c.Exec(std::string("CREATE TABLE ") + table + " (X INTEGER)");
        return file;
    }

    void ExpectNoDatabaseFiles() {
        // Checks the catalog file and each SQLite side file, so a failure leaves nothing behind.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(Exists(DatabaseFileName + suffix)) << suffix;
    }
};

TEST_F(InitDatabaseTest, MissingTemplate) {
    // The folder does not exist, so the template cannot be found.
    TemplateDatabaseFileName = dir.File("nowhere/empty.dat");
    EXPECT_EQ(RunInitDatabase(hooks), 1);
    EXPECT_EQ(hooks.messages.at(0),
              kBoxStart + "\"" + TemplateDatabaseFileName + "\" not found!\"");
    EXPECT_FALSE(DbConnection);
    ExpectNoDatabaseFiles();
}

TEST_F(InitDatabaseTest, TemplateCannotBeCopied) {
    // The template exists, but the target folder does not, so the copy step fails.
    DatabaseFileName = dir.File("no-such-folder/quendra.dat");
    EXPECT_EQ(RunInitDatabase(hooks), 1);
    EXPECT_EQ(hooks.messages.at(0), kBoxStart + "Cannot copy database file!\"");
}

// The half-built file is deleted, so the next start tries the whole creation again.
TEST_F(InitDatabaseTest, SchemaStatementFailsOnATemplateThatHoldsATable) {
    TemplateDatabaseFileName = TemplateWithTable("STREAMS");
    const std::string templateBytes = ReadBytes(TemplateDatabaseFileName);
    EXPECT_EQ(RunInitDatabase(hooks), 1);
    // SQLite's own message is shown unchanged after the prefix.
    EXPECT_EQ(hooks.messages.at(0), kBoxStart + "table STREAMS already exists\"");
    ExpectNoDatabaseFiles();
    EXPECT_FALSE(DbConnection);
    // Creation works on a copy, so the template's bytes stay as they were.
    EXPECT_EQ(ReadBytes(TemplateDatabaseFileName), templateBytes);

    // With the good template, a second run builds the catalog from scratch. This works only
    // because the failed file was deleted.
    TemplateDatabaseFileName = TemplateBesideTests();
    hooks.messages.clear();
    EXPECT_EQ(RunInitDatabase(hooks), -1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM STREAMS", -1), 0);
}

TEST_F(InitDatabaseTest, GarbageFileFailsAndIsLeftUntouched) {
    // Fixed, repeatable bytes that are not a SQLite database, so the file can be compared byte for
    // byte afterwards.
    std::string garbage(3000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    std::ofstream(DatabaseFileName, std::ios::binary) << garbage;

    EXPECT_EQ(RunInitDatabase(hooks), 1);
    EXPECT_EQ(hooks.messages.at(0), kBoxStart + "file is not a database\"");
    EXPECT_EQ(ReadBytes(DatabaseFileName), garbage);
    // Unlike a failed creation, an existing file is not deleted, and no side files appear.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(Exists(DatabaseFileName + suffix)) << suffix;
    EXPECT_FALSE(DbConnection);
}

TEST_F(InitDatabaseTest, BuildsTheCatalogFromTheTemplateAndLeavesTheTemplateAlone) {
    const std::string templateBytes = ReadBytes(TemplateDatabaseFileName);
    EXPECT_EQ(RunInitDatabase(hooks), -1);
    EXPECT_TRUE(hooks.messages.empty());
    ASSERT_TRUE(DbConnection);
    // InitDatabase leaves a connection object behind but closed; QueryInt opens it again.
    EXPECT_FALSE(DbConnection->Connected()) << "opened once to prove it, then closed";
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM FILTERS", -1), 0);
    EXPECT_TRUE(DbConnection->Connected()) << "the first statement reopens it";
    // WAL journal mode is stored in the file, so reading the mode back confirms it was set.
    EXPECT_EQ(QueryString("PRAGMA journal_mode", "", false), "wal");
    EXPECT_EQ(ReadBytes(TemplateDatabaseFileName), templateBytes);
}

TEST_F(InitDatabaseTest, PresentDatabaseIsNeverReplaced) {
    // The row is inserted through a scoped connection that closes before InitDatabase runs.
    MakeCatalog(DatabaseFileName);
    {
        CatalogConnection c(MakeConnectionString(DatabaseFileName));
        c.Exec("INSERT INTO STREAMS (STREAM_ID, NAME) VALUES (1, \"Kept\")");
    }
    // The file exists, so nothing is copied over it, and the row survives.
    EXPECT_EQ(RunInitDatabase(hooks), -1);
    EXPECT_EQ(QueryString("SELECT NAME FROM STREAMS", "", false), "Kept");
}

// An existing file is used unchanged; a missing table shows only when queried.
TEST_F(InitDatabaseTest, DatabaseWithoutTablesOpensAndFailsAtTheFirstQuery) {
    // A copy of the bare template is a valid SQLite file. Start-up opens it without checking for
    // the schema tables.
    std::filesystem::copy_file(TemplateBesideTests(), DatabaseFileName);
    EXPECT_EQ(RunInitDatabase(hooks), -1);
    try {
        QueryInt("SELECT COUNT(*) FROM STREAMS", 0);
        ADD_FAILURE() << "no error for a missing table";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "no such table: STREAMS");
    }
}

TEST(CreateDatabase, NeverOverwritesAnExistingFile) {
    TempFolder dir;
    const std::string file = dir.File("present.dat");
    std::ofstream(file) << "precious";
    TemplateDatabaseFileName = TemplateBesideTests();
    std::string error;
    // The copy refuses an existing target, and the error is the same as for a missing folder.
    EXPECT_FALSE(CreateDatabase(MakeConnectionString(file), error));
    EXPECT_EQ(error, "Cannot copy database file!");
    EXPECT_EQ(ReadBytes(file), "precious");
}

TEST(OpenDatabase, MissingFileIsAnErrorAndIsNotCreated) {
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(OpenDatabase(MakeConnectionString(dir.File("absent.dat")), error));
    // The error text comes straight from SQLite, and the missing file is not created.
    EXPECT_EQ(error, "unable to open database file");
    EXPECT_FALSE(DbConnection);
    EXPECT_FALSE(Exists(dir.File("absent.dat")));
}

TEST(SplitStatements, SchemaScriptGivesTheTwelveStatements) {
    const std::vector<std::string> expected = {
        "CREATE TABLE FILTERGROUPS (   FILTERGROUP_ID INTEGER NOT NULL,   NAME VARCHAR(100) NOT "
        "NULL,   UPDATE_COUNT INTEGER DEFAULT 0 NOT NULL,   ISACTIVE LOGICAL DEFAULT TRUE )",
        "CREATE UNIQUE INDEX PK_FILTERGROUPS ON FILTERGROUPS (FILTERGROUP_ID)",
        "CREATE INDEX IDX_FILTERGROUPS_ACTIVE ON FILTERGROUPS (ISACTIVE)",
        "CREATE TABLE GROUPITEMS (   GROUPITEM_ID INTEGER NOT NULL,   FILTERGROUP_ID INTEGER NOT "
        "NULL,   NAME VARCHAR(100) NOT NULL,   UPDATE_COUNT INTEGER DEFAULT 0 NOT NULL,   "
        "ISACTIVE LOGICAL DEFAULT TRUE )",
        "CREATE UNIQUE INDEX PK_GROUPITEMS ON GROUPITEMS (GROUPITEM_ID)",
        "CREATE INDEX IDX_GROUPITEMS_GROUP_ID ON GROUPITEMS (FILTERGROUP_ID, GROUPITEM_ID)",
        "CREATE TABLE STREAMS (   STREAM_ID INTEGER NOT NULL,   NAME VARCHAR(200) NOT NULL,   "
        "SITE MEMO,   URL MEMO,   FAVORITE LOGICAL DEFAULT FALSE NOT NULL,   LASTUSE DATE,   "
        "UPDATE_COUNT INTEGER DEFAULT 0 NOT NULL,   ISACTIVE LOGICAL DEFAULT TRUE )",
        "CREATE UNIQUE INDEX PK_STREAMS ON STREAMS (STREAM_ID)",
        "CREATE INDEX IDX_STREAMS_ACTIVE ON STREAMS (ISACTIVE)",
        "CREATE TABLE FILTERS (   STREAM_ID INTEGER NOT NULL,   FILTERGROUP_ID INTEGER NOT NULL,   "
        "GROUPITEM_ID INTEGER NOT NULL )",
        "CREATE UNIQUE INDEX PK_FILTERS ON FILTERS (STREAM_ID, FILTERGROUP_ID)",
        "CREATE INDEX IDX_FILTERS_FILTER ON FILTERS (FILTERGROUP_ID, GROUPITEM_ID)",
    };
    // Prefilled with "stale" to show that SplitStatements replaces the list instead of appending
    // to it.
    std::vector<std::string> list = {"stale"};
    SplitStatements(SchemaScript, list);
    EXPECT_EQ(list, expected);

    // Pieces are split at each ';' and trimmed of spaces, tabs, CR and LF. Empty pieces are
    // dropped, and a last piece without a ';' is kept.
    SplitStatements(" a ;\r\n;\tb;c", list);
    EXPECT_EQ(list, std::vector<std::string>({"a", "b", "c"}));
    SplitStatements("", list);
    EXPECT_TRUE(list.empty());
}

TEST(ConnectionString, CarriesThePathEvenWithSemicolons) {
    // The path holds a ';' and the text "Data Source=", so MakeConnectionString and DataSourceOf
    // must carry it through unsplit.
    const std::string path = "/tmp/odd;name/Data Source=x.dat";
    EXPECT_EQ(DataSourceOf(MakeConnectionString(path)), path);
    // The key is found in lower case as well.
    EXPECT_EQ(DataSourceOf("Provider=Other;data source=/a/b.dat"), "/a/b.dat");
    // Without a data source key, the result is empty.
    EXPECT_EQ(DataSourceOf("Provider=Other"), "");
}

} // namespace
