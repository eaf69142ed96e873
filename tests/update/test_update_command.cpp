// The headless command "quendra-catalog update", run as a separate process.
#include "CatalogFixture.h"
#include "CatalogServer.h"
#include "catalog/DatabaseUtils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace quendra::test;
using Clock = std::chrono::steady_clock;

namespace {

// The tool with its stdout and stderr on one pipe.
class ToolProcess {
public:
    explicit ToolProcess(const std::vector<std::string>& args) {
        int fds[2];
        // O_CLOEXEC keeps the pipe ends out of the executed tool; the copies that dup2 makes on
        // descriptors 1 and 2 do not inherit the flag, so the tool writes both streams into this
        // one pipe.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        // The child redirects its output, builds argv and replaces itself with the tool; if execv
        // returns, the child leaves with 127 so it never runs on as a second copy of the test.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            // argv[0] is the tool path itself. The const_cast is needed only because execv takes
            // char* const[]; the strings stay alive because args outlives the call.
            std::vector<char*> argv{const_cast<char*>(QUENDRA_CATALOG_TOOL)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            // execv needs a null pointer to end the argument list.
            argv.push_back(nullptr);
            ::execv(QUENDRA_CATALOG_TOOL, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent closes its write end before this point, so once the tool exits the last
        // writer is gone and read() reports end of output.
        out_ = fds[0];
    }
    ~ToolProcess() {
        // If Wait() was never called, the tool is killed and reaped so that no stray process
        // outlives the test.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }
    // Reads output until text appears or the process ends.
    bool WaitForOutput(const std::string& text, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Output accumulates across calls, so text that arrived during an earlier wait is still
        // found.
        while (output_.find(text) == std::string::npos) {
            // A poll timeout still counts as not finished, so the loop keeps reading in 50 ms
            // slices until the deadline passes or the pipe reports end of output; the check after
            // the loop catches text that came in the last chunk.
            if (Clock::now() > end || !ReadSome(50))
                return output_.find(text) != std::string::npos;
        }
        return true;
    }
    int Wait() {
        // Output is drained to end of file before waitpid, so a tool blocked on a full pipe cannot
        // deadlock the test.
        while (ReadSome(1000)) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        // A normal exit gives its own status; death by signal gives 128 plus the signal number, as
        // shells report it, for example 128 + 9 = 137 for SIGKILL.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    const std::string& Output() const { return output_; }

private:
    // False at the end of the output.
    bool ReadSome(int timeoutMs) {
        pollfd p{out_, POLLIN, 0};
        // A timeout or poll error returns true, meaning no data yet but not finished.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return true;
        char chunk[4096];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        // A read of 0 means every writer has closed, so the output has ended; an error also ends
        // reading.
        if (got <= 0)
            return false;
        output_.append(chunk, std::size_t(got));
        return true;
    }
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    std::string output_;
};

// Runs the tool to completion and returns Wait()'s code, copying the combined output when a string
// is given.
int RunTool(const std::vector<std::string>& args, std::string* output = nullptr) {
    ToolProcess tool(args);
    const int code = tool.Wait();
    if (output)
        *output = tool.Output();
    return code;
}

// One group, one item and two streams, only the first carrying the filter pair {1, 10}; a first
// update therefore changes 1 + 1 + 2 = 4 rows.
FakeCatalog SmallCatalog() {
    FakeCatalog c;
    c.groups = {{1, 1, "Player"}};
    c.items = {{10, 1, 1, "Video"}};
    c.streams = {{1, 1, {{1, 10}}, "One", "", "mms://one"}, {2, 1, {}, "Two", "", "mms://two"}};
    return c;
}

} // namespace

TEST(UpdateCommand, HelpAndWrongArguments) {
    std::string out;
    // Help exits 0, while a missing --db, an unknown option or an unknown command each exit 2.
    EXPECT_EQ(RunTool({"--help"}, &out), 0);
    EXPECT_NE(out.find("update"), std::string::npos) << out;
    EXPECT_EQ(RunTool({"update", "--help"}, &out), 0);
    EXPECT_NE(out.find("quendra-catalog update --db FILE [--server URL]"), std::string::npos);
    EXPECT_NE(out.find("ServerURL"), std::string::npos);
    EXPECT_EQ(RunTool({"update"}, &out), 2);
    EXPECT_NE(out.find("--db"), std::string::npos);
    EXPECT_EQ(RunTool({"update", "--db", "x.dat", "--bogus"}, &out), 2);
    EXPECT_EQ(RunTool({"frobnicate"}, &out), 2);
}

TEST(UpdateCommand, CreatesTheCatalogAndPrintsTheLog) {
    TempDir dir("tool");
    CatalogServer server(SmallCatalog());
    const std::string file = dir.File("new.dat");
    std::string out;
    // The template empty.dat lies beside the tool in the build tree.
    EXPECT_EQ(RunTool({"update", "--db", file, "--server", server.BaseUrl()}, &out), 0);
    // Each step logs its count in parentheses: 1 group, 1 item and 2 streams add up to the final
    // 4.
    EXPECT_EQ(out, "Process started...\nConnecting...\n"
                   "Read and calculate filter groups list...\n"
                   "Load new(updated) filter groups (1)...\n"
                   "Read and calculate filter items...\n"
                   "Load new(updated) filter items (1)...\n"
                   "Read and calculate streams...\n"
                   "Load new(updated) streams (2)...\n"
                   "Complete!\nItems modified - 4\n");
    EXPECT_EQ(CountOf(file, "SELECT COUNT(*) FROM STREAMS WHERE ISACTIVE = TRUE"), 2);

    // The second run uses the --opt=value spelling; with nothing new on the server it reports 0
    // changes.
    EXPECT_EQ(RunTool({"update", "--db=" + file, "--server=" + server.BaseUrl()}, &out), 0);
    EXPECT_NE(out.find("Complete!\nItems modified - 0\n"), std::string::npos) << out;
}

TEST(UpdateCommand, ServerFromTheSettingsFileBesideTheCatalog) {
    TempDir dir("tool");
    CatalogServer server(SmallCatalog());
    const std::string file = dir.File("cat.dat");
    std::string url = server.BaseUrl();
    url.pop_back(); // without the final "/"
    // The settings file shares the catalog's stem (cat.ini beside cat.dat), and the URL lacks its
    // trailing slash, so the tool has to accept a base URL without it.
    std::ofstream(dir.File("cat.ini")) << "[Update]\nServerURL=" << url << "\n";
    std::string out;
    EXPECT_EQ(RunTool({"update", "--db", file}, &out), 0) << out;
    EXPECT_EQ(CountOf(file, "SELECT COUNT(*) FROM STREAMS"), 2);
}

TEST(UpdateCommand, FailuresExitNonZero) {
    TempDir dir("tool");
    CatalogServer server(SmallCatalog());
    // Only the stream identifiers step fails, so the group and item from the earlier steps are
    // already stored, hence "Items modified - 2".
    server.SetOverride("get_streams_ids.php", [](const HttpRequest&, HttpReply) {
        return HttpReply{404, "<html/>"};
    });
    const std::string file = dir.File("cat.dat");
    std::string out;
    EXPECT_EQ(RunTool({"update", "--db", file, "--server", server.BaseUrl()}, &out), 1);
    EXPECT_NE(out.find("Cannot reach the update server: HTTP status 404\nUpdate failed!\n"
                       "Items modified - 2\n"),
              std::string::npos)
        << out;

    // A plain text file given as the catalog makes the tool fail with exit code 1 and an "Update
    // failed: " message.
    std::ofstream(dir.File("not-a-db.dat")) << "this is not a database file, just some text......";
    EXPECT_EQ(
        RunTool({"update", "--db", dir.File("not-a-db.dat"), "--server", server.BaseUrl()}, &out),
        1);
    EXPECT_NE(out.find("Update failed: "), std::string::npos) << out;
}

TEST(UpdateCommand, SigtermStopsAStalledRunAndKeepsItsRows) {
    TempDir dir("tool");
    CatalogServer server(SmallCatalog());
    // Stall mode holds the stream identifiers request open, so the tool blocks inside the network
    // call.
    server.SetOverride("get_streams_ids.php", [](const HttpRequest&, HttpReply r) {
        r.mode = HttpReply::Mode::Stall;
        return r;
    });
    const std::string file = dir.File("cat.dat");
    ToolProcess tool({"update", "--db", file, "--server", server.BaseUrl()});
    // Waiting until the server sees the stalled request ensures that SIGTERM arrives while the
    // tool is blocked, not before it starts.
    ASSERT_TRUE(server.Http().WaitForStall(10000));
    const auto signalled = Clock::now();
    tool.Signal(SIGTERM);
    // Exit code 3 rather than 128 + SIGTERM shows that the tool handles the signal itself; the
    // one-second limit proves the blocked request is abandoned.
    EXPECT_EQ(tool.Wait(), 3);
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(1));
    EXPECT_NE(tool.Output().find("Items modified - 2\n"), std::string::npos) << tool.Output();
    // The group item row committed before the stall survives the termination.
    EXPECT_EQ(CountOf(file, "SELECT COUNT(*) FROM GROUPITEMS"), 1);
}

// SIGKILL in the middle of a large first update: the file stays sound and the
// next run ends in the same state as a run that was never interrupted.
TEST(UpdateCommand, KilledRunLeavesASoundCatalogThatTheNextRunCompletes) {
    TempDir dir("crash");
    CatalogServer server(GenerateCatalog(5, 40, 40000, 5));
    const std::string reference = dir.File("reference.dat");
    // An uninterrupted run on a separate file gives the state that the interrupted file must reach
    // later.
    ASSERT_EQ(RunTool({"update", "--db", reference, "--server", server.BaseUrl()}), 0);

    const std::string file = dir.File("killed.dat");
    {
        // The scope destroys the ToolProcess, and so closes its pipe and reaps it, before the file
        // is inspected.
        ToolProcess tool({"update", "--db", file, "--server", server.BaseUrl()});
        ASSERT_TRUE(tool.WaitForOutput("Load new(updated) streams", 30000)) << tool.Output();
        // Let some commits of the streams step happen, then kill mid-write.
        const auto start = Clock::now();
        // CountOf reads the file while the tool is still writing; polling stops at 2,000 stored
        // streams or after 20 s.
        while (CountOf(file, "SELECT COUNT(*) FROM STREAMS") < 2000 &&
               Clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // SIGKILL cannot be caught, so the file is left exactly as the last committed write left
        // it.
        tool.Signal(SIGKILL);
        EXPECT_EQ(tool.Wait(), 128 + SIGKILL);
    }
    {
        quendra::CatalogConnection db(quendra::MakeConnectionString(file));
        // SQLite's integrity_check returns the single word "ok" for an undamaged database.
        EXPECT_EQ(quendra::QueryString(db, "PRAGMA integrity_check", "", false), "ok");
    }
    const int storedBeforeKill = CountOf(file, "SELECT COUNT(*) FROM STREAMS");
    // A count strictly between 0 and 40,000 proves the kill landed inside the streams step.
    EXPECT_GT(storedBeforeKill, 0);
    EXPECT_LT(storedBeforeKill, 40000);
    // Every stored stream has all its filters: a row commits with its filters.
    EXPECT_EQ(CountOf(file, "SELECT COUNT(*) FROM STREAMS S WHERE (SELECT COUNT(*) FROM FILTERS F "
                            "WHERE F.STREAM_ID = S.STREAM_ID) < 4"),
              0);

    std::string out;
    ASSERT_EQ(RunTool({"update", "--db", file, "--server", server.BaseUrl()}, &out), 0) << out;
    // A rerun on the partial file must give exactly the same dump as the reference run.
    EXPECT_EQ(DumpCatalog(file), DumpCatalog(reference));
}
