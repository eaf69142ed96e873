/*
 * Creates the catalog file at start-up when it is missing, and checks that it opens; it also holds
 * the connection-string and script-splitting helpers the catalog code uses. InitDatabase builds
 * the connection string from DatabaseFileName. When the file is absent, CreateDatabase copies the
 * template file byte for byte to a new file. RunSchema then splits SchemaScript into statements
 * and runs each one on a short-lived connection. OpenDatabase sets the global DbConnection and
 * opens and closes it once to prove the file works; later statements reopen it lazily. Any failure
 * ends in an error box and exit code 1.
 */
#include "catalog/DatabaseUtils.h"
#include "catalog/SqlTokens.h"
#include "foundation/AppPaths.h"
#include "foundation/Msg.h"
#include "foundation/TextRoutines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace quendra {
namespace {

// kProvider ends with kDataSourceKey, so MakeConnectionString only appends the path and
// DataSourceOf gives exactly that path back.
constexpr std::string_view kProvider = "Provider=QuendraSQLite;Data Source=";
constexpr std::string_view kDataSourceKey = "Data Source=";

// Owns one POSIX descriptor and closes it on scope exit unless it is negative. Copying is deleted
// so the descriptor is closed only once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // The descriptor is marked released before close, so the destructor never closes it a second
    // time, even when close fails. For a written file the result matters, because close can report
    // a write error.
    bool CloseChecked() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so the loop advances through the buffer. For example,
// 65536 bytes with 40000 written leaves a second call for 25536. EINTR retries; any other failure
// or a zero return gives false.
bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Reads 64 KiB at a time until read returns 0 at end of file. Returns true only if every chunk was
// fully written.
bool CopyBytes(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer, got))
            return false;
    }
}

// Copies source to a new file; never replaces an existing one (O_EXCL makes
// the check and the creation one step). A failed copy leaves nothing behind.
bool CopyToNewFile(const std::string& source, const std::string& target) {
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.Get() < 0)
        return false;
    FileDescriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    // With O_EXCL an existing target makes open fail. The function then returns before the unlink
    // below, so an existing file is never removed.
    if (to.Get() < 0)
        return false;
    // fsync puts the copy on disk before the schema runs on it. On any failure the partial target
    // is unlinked; both descriptors still close at scope exit.
    if (CopyBytes(from.Get(), to.Get()) && ::fsync(to.Get()) == 0 && to.CloseChecked())
        return true;
    ::unlink(target.c_str());
    return false;
}

// The database file with the side files SQLite may have made beside it.
void RemoveDatabaseFiles(const std::string& fileName) {
    // Errors are ignored, because most of the side files are normally absent.
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(fileName + suffix, ignored);
}

bool FileExists(const std::string& fileName) {
    std::error_code ignored;
    return std::filesystem::exists(fileName, ignored);
}

// The local connection is destroyed on return, so the file is closed before OpenDatabase opens it
// again. Any exception, DbError included, becomes errorText.
bool RunSchema(const std::string& connectionString, std::string& errorText) {
    try {
        CatalogConnection connection(connectionString);
        connection.Open();
        std::vector<std::string> statements;
        SplitStatements(SchemaScript, statements);
        for (const std::string& statement : statements)
            connection.Exec(statement);
        return true;
    } catch (const std::exception& e) {
        errorText = e.what();
        return false;
    }
}

} // namespace

// Each statement ends with ";"; SplitStatements cuts the text into them.
const char* const SchemaScript =
    "CREATE TABLE FILTERGROUPS (   FILTERGROUP_ID INTEGER NOT NULL,   NAME VARCHAR(100) NOT "
    "NULL,   UPDATE_COUNT INTEGER DEFAULT 0 NOT NULL,   ISACTIVE LOGICAL DEFAULT TRUE );\n"
    "CREATE UNIQUE INDEX PK_FILTERGROUPS ON FILTERGROUPS (FILTERGROUP_ID);\n"
    "CREATE INDEX IDX_FILTERGROUPS_ACTIVE ON FILTERGROUPS (ISACTIVE);\n"
    "CREATE TABLE GROUPITEMS (   GROUPITEM_ID INTEGER NOT NULL,   FILTERGROUP_ID INTEGER NOT "
    "NULL,   NAME VARCHAR(100) NOT NULL,   UPDATE_COUNT INTEGER DEFAULT 0 NOT NULL,   ISACTIVE "
    "LOGICAL DEFAULT TRUE );\n"
    "CREATE UNIQUE INDEX PK_GROUPITEMS ON GROUPITEMS (GROUPITEM_ID);\n"
    "CREATE INDEX IDX_GROUPITEMS_GROUP_ID ON GROUPITEMS (FILTERGROUP_ID, GROUPITEM_ID);\n"
    "CREATE TABLE STREAMS (   STREAM_ID INTEGER NOT NULL,   NAME VARCHAR(200) NOT NULL,   SITE "
    "MEMO,   URL MEMO,   FAVORITE LOGICAL DEFAULT FALSE NOT NULL,   LASTUSE DATE,   UPDATE_COUNT "
    "INTEGER DEFAULT 0 NOT NULL,   ISACTIVE LOGICAL DEFAULT TRUE );\n"
    "CREATE UNIQUE INDEX PK_STREAMS ON STREAMS (STREAM_ID);\n"
    "CREATE INDEX IDX_STREAMS_ACTIVE ON STREAMS (ISACTIVE);\n"
    "CREATE TABLE FILTERS (   STREAM_ID INTEGER NOT NULL,   FILTERGROUP_ID INTEGER NOT NULL,   "
    "GROUPITEM_ID INTEGER NOT NULL );\n"
    "CREATE UNIQUE INDEX PK_FILTERS ON FILTERS (STREAM_ID, FILTERGROUP_ID);\n"
    "CREATE INDEX IDX_FILTERS_FILTER ON FILTERS (FILTERGROUP_ID, GROUPITEM_ID);\n";

std::string MakeConnectionString(const std::string& fileName) {
    return std::string(kProvider) + fileName;
}

// The data source is the last part of the string and runs to its end, so a
// path may itself hold ";".
std::string DataSourceOf(const std::string& connectionString) {
    // Finds the first case-insensitive "Data Source=" and returns everything after it. For
    // example, "Provider=QuendraSQLite;Data Source=/tmp/a;b.db" gives "/tmp/a;b.db". Without the
    // key the result is empty, which CatalogConnection::Open rejects.
    for (size_t i = 0; i + kDataSourceKey.size() <= connectionString.size(); ++i)
        if (EqualsNoCase(std::string_view(connectionString).substr(i, kDataSourceKey.size()),
                         kDataSourceKey))
            return connectionString.substr(i + kDataSourceKey.size());
    return {};
}

void SplitStatements(const std::string& script, std::vector<std::string>& list) {
    list.clear();
    size_t start = 0;
    // Using "<=" lets the text after the last ";" be handled as a final piece. For example, "A;B"
    // gives "A" and "B", while in "A;" the trailing piece trims to empty and is dropped.
    while (start <= script.size()) {
        size_t end = script.find(';', start);
        if (end == std::string::npos)
            end = script.size();
        std::string piece = TrimControls(script.substr(start, end - start));
        if (!piece.empty())
            list.push_back(std::move(piece));
        start = end + 1;
    }
}

bool CreateDatabase(const std::string& connectionString, std::string& errorText) {
    const std::string target = DataSourceOf(connectionString);
    // The template is checked first so that its absence gets its own message rather than the
    // generic copy error.
    if (!FileExists(TemplateDatabaseFileName)) {
        errorText = "\"" + TemplateDatabaseFileName + "\" not found!";
        return false;
    }
    if (!CopyToNewFile(TemplateDatabaseFileName, target)) {
        errorText = "Cannot copy database file!";
        return false;
    }
    if (RunSchema(connectionString, errorText))
        return true;
    RemoveDatabaseFiles(target); // the next start tries the whole creation again
    return false;
}

bool OpenDatabase(const std::string& connectionString, std::string& errorText) {
    // The previous connection is dropped first, so a failure leaves DbConnection null rather than
    // pointing at an older file.
    DbConnection.reset();
    try {
        DbConnection = std::make_unique<CatalogConnection>(connectionString);
        // Open runs the full start-up checks now; Close leaves the connection to reopen lazily on
        // its first statement.
        DbConnection->Open();
        DbConnection->Close();
        return true;
    } catch (const std::exception& e) {
        DbConnection.reset();
        errorText = TrimControls(e.what());
        return false;
    }
}

void InitDatabase() {
    std::string errorText;
    bool ok = false;
    try {
        const std::string connectionString = MakeConnectionString(DatabaseFileName);
        // An existing file skips creation, and OpenDatabase runs only when the file exists or
        // creation succeeded.
        ok = (FileExists(DatabaseFileName) || CreateDatabase(connectionString, errorText)) &&
             OpenDatabase(connectionString, errorText);
    } catch (const std::exception& e) {
        errorText = e.what();
    }
    if (ok)
        return;
    ShowError("Database error - application will be closed!\r\"" + errorText + "\"");
    ExitProcess(1);
}

} // namespace quendra
