// Catalog synchronisation against a fake update server on 127.0.0.1 and a
// real catalog file.
#include "update/CatalogUpdate.h"

#include "CatalogFixture.h"
#include "CatalogServer.h"
#include "catalog/DatabaseUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace quendra;
using namespace quendra::test;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

namespace {

// Records every status line and progress pair in call order. onProgress lets a test act from
// inside the update's progress call, for example to press Stop once a count is reached.
class RecordingReporter : public UpdateReporter {
public:
    void PostStatus(const std::string& text) override { lines.push_back(text); }
    void PostProgress(int count, int total) override {
        progress.emplace_back(count, total);
        if (onProgress)
            onProgress(count);
    }
    Lines lines;
    std::vector<std::pair<int, int>> progress;
    std::function<void(int)> onProgress;
};

// Two groups, three items and three streams, all with count 1. Stream 1 has two filters, stream 2
// has one and stream 3 has none, so a full dump has 2 G, 3 I, 3 S and 3 F rows.
FakeCatalog SmallCatalog() {
    FakeCatalog c;
    c.groups = {{1, 1, "Player"}, {2, 1, "Genre"}};
    c.items = {{10, 1, 1, "Video"}, {20, 1, 2, "News"}, {21, 1, 2, "Music"}};
    c.streams = {{1, 1, {{1, 10}, {2, 20}}, "One", "http://one.example/", "mms://one/live"},
                 {2, 1, {{1, 10}}, "Two", "", "http://two/live"},
                 {3, 1, {}, "Three", "s3", "rtsp://three"}};
    return c;
}

class CatalogUpdateTest : public testing::Test {
protected:
    // Each test starts from a newly created catalog file in its own temporary directory.
    void SetUp() override { CreateCatalogFile(file); }

    struct Run {
        UpdateRunResult result;
        Lines lines;
        std::vector<std::pair<int, int>> progress;
    };

    // One run as the worker does it. onProgress may press Stop.
    Run Update(const std::string& baseUrl, std::function<void(int)> onProgress = {}) {
        // The wrapper lets onProgress be empty. The reporter is local to each run, so lines and
        // progress never mix between runs.
        RecordingReporter reporter;
        reporter.onProgress = [&](int count) {
            if (onProgress)
                onProgress(count);
        };
        // Each run opens its own connection, so it sees only what earlier runs committed.
        CatalogConnection db(MakeConnectionString(file));
        CatalogUpdate update(db, baseUrl, reporter, terminated, session);
        Run run;
        run.result = update.Execute();
        run.lines = reporter.lines;
        run.progress = reporter.progress;
        return run;
    }
    Run Update(CatalogServer& server) { return Update(server.BaseUrl()); }

    // Sets the flag that CatalogUpdate shares and closes the shared session, which ends any
    // transfer that is waiting for data.
    void Stop() {
        terminated.store(true);
        CloseInternetSession(session);
    }
    int Count(const std::string& sql) { return CountOf(file, sql); }
    std::string Text(const std::string& sql) {
        CatalogConnection db(MakeConnectionString(file));
        return QueryString(db, sql, "<none>", false);
    }

    TempDir dir{"sync"};
    const std::string file = dir.File("catalog.dat");
    // Shared with every CatalogUpdate built by this fixture. Once set, it stays set until a test
    // clears it.
    std::atomic<bool> terminated{false};
    InternetSessionField session;
};

// A run that sends no names request prints no "Load new(updated)" lines, only these six.
const Lines kIdsLinesOnly = {"Process started...",
                             "Connecting...",
                             "Read and calculate filter groups list...",
                             "Read and calculate filter items...",
                             "Read and calculate streams...",
                             "Complete!"};

} // namespace

TEST_F(CatalogUpdateTest, FirstRunStoresEverythingAndSecondChangesNothing) {
    CatalogServer server(SmallCatalog());
    const Run first = Update(server);
    EXPECT_EQ(
        first.lines,
        (Lines{"Process started...", "Connecting...", "Read and calculate filter groups list...",
               "Load new(updated) filter groups (2)...", "Read and calculate filter items...",
               "Load new(updated) filter items (3)...", "Read and calculate streams...",
               "Load new(updated) streams (3)...", "Complete!"}));
    EXPECT_FALSE(first.result.failed);
    // 8 = 2 groups + 3 items + 3 streams; filter rows add nothing. The last progress pair (3, 3)
    // comes from the stream step.
    EXPECT_EQ(first.result.modifiedCount, 8);
    ASSERT_FALSE(first.progress.empty());
    EXPECT_EQ(first.progress.back(), std::make_pair(3, 3));
    EXPECT_EQ(DumpCatalog(file),
              (Lines{"G|1|Player|1|1", "G|2|Genre|1|1", "I|10|1|Video|1|1", "I|20|2|News|1|1",
                     "I|21|2|Music|1|1", "S|1|One|http://one.example/|mms://one/live|0|1|1",
                     "S|2|Two||http://two/live|0|1|1", "S|3|Three|s3|rtsp://three|0|1|1",
                     "F|1|1|10", "F|1|2|20", "F|2|1|10"}));

    server.Http().ClearRequests();
    const Run second = Update(server);
    // Nothing changed on the server, so the ids lists match the stored counts and no names are
    // fetched.
    EXPECT_EQ(second.lines, kIdsLinesOnly);
    EXPECT_EQ(second.result.modifiedCount, 0);
    EXPECT_EQ(server.Http().Requests().size(), 3u); // the three ids lists, no names request
}

TEST_F(CatalogUpdateTest, ChangedIdsTravelAsRangesInServerOrder) {
    FakeCatalog c;
    // All eight ids start with count 7 and are listed in this order, which later sets the order of
    // the ranges.
    for (int id : {4, 5, 6, 7, 8, 9, 3, 10})
        c.streams.push_back({id, 7, {}, "S" + std::to_string(id), "", "u"});
    CatalogServer server(c);
    Update(server);
    // 4, 5, 6, 9 and 3 change; 7 goes down to 6 and 8 stays: neither is fetched.
    server.Edit([](FakeCatalog& c) {
        // 7 drops to 6, 8 and 10 stay at 7, and the others rise to 8. In server order the changed
        // ids are 4, 5, 6, 9 and 3. The unchanged 7 and 8 break the run, so the ranges are 4-6,
        // 9-9 and 3-3.
        for (ServerStream& s : c.streams)
            s.count = s.id == 7 ? 6 : s.id == 8 || s.id == 10 ? 7 : 8;
    });
    server.Http().ClearRequests();
    const Run run = Update(server);
    EXPECT_EQ(server.NamesRequests("get_streams_names.php"), Lines{"4-6,9-9,3-3"});
    EXPECT_EQ(run.lines.at(run.lines.size() - 2), "Load new(updated) streams (5)...");
    EXPECT_EQ(run.result.modifiedCount, 5);
    // A lower count on the server is not fetched, so the stored 7 stays.
    EXPECT_EQ(Count("SELECT UPDATE_COUNT FROM STREAMS WHERE STREAM_ID = 7"), 7);
    EXPECT_EQ(Count("SELECT UPDATE_COUNT FROM STREAMS WHERE STREAM_ID = 3"), 8);
}

TEST_F(CatalogUpdateTest, WithdrawnRowsBecomeInactiveAndComeBack) {
    CatalogServer server(SmallCatalog());
    Update(server);
    server.Edit([](FakeCatalog& c) {
        // Withdrawn on the server: the row should be marked inactive rather than fetched or
        // deleted. That makes two modifications, stream 2 and item 21.
        c.streams[1].active = false;
        c.items[2].active = false;
    });
    const Run withdrawn = Update(server);
    EXPECT_EQ(withdrawn.result.modifiedCount, 2);
    EXPECT_EQ(withdrawn.lines, kIdsLinesOnly);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS"), 3); // kept, not deleted
    EXPECT_EQ(Count("SELECT ISACTIVE FROM STREAMS WHERE STREAM_ID = 2"), 0);
    EXPECT_EQ(Count("SELECT ISACTIVE FROM GROUPITEMS WHERE GROUPITEM_ID = 21"), 0);
    // The filter row of the withdrawn stream stays.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FILTERS WHERE STREAM_ID = 2"), 1);

    // Listed again with the stored count: active again without a names request.
    server.Edit([](FakeCatalog& c) {
        // The counts still match the stored rows, so reactivation counts two modifications and
        // needs only the three ids requests.
        c.streams[1].active = true;
        c.items[2].active = true;
    });
    server.Http().ClearRequests();
    const Run back = Update(server);
    EXPECT_EQ(back.result.modifiedCount, 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS WHERE ISACTIVE = TRUE"), 3);
    EXPECT_EQ(Count("SELECT ISACTIVE FROM GROUPITEMS WHERE GROUPITEM_ID = 21"), 1);
    EXPECT_EQ(server.Http().Requests().size(), 3u);
}

TEST_F(CatalogUpdateTest, EmptyIdsListDeactivatesTheTable) {
    CatalogServer server(SmallCatalog());
    Update(server);
    // An empty streams list is not a failure; each of the three stored streams becomes inactive
    // and counts as one change.
    server.Edit([](FakeCatalog& c) { c.streams.clear(); });
    const Run run = Update(server);
    EXPECT_EQ(run.result.modifiedCount, 3);
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS WHERE ISACTIVE = FALSE"), 3);
}

TEST_F(CatalogUpdateTest, FiltersAreRewrittenWithTheStream) {
    CatalogServer server(SmallCatalog());
    Update(server);
    server.Edit([](FakeCatalog& c) {
        // Each stream gets count 2, so all three are fetched again and their filter rows are
        // replaced.
        c.streams[0].filters = {{2, 21}}; // was 1-10 and 2-20
        c.streams[0].count = 2;
        c.streams[1].filters = {}; // was 1-10
        c.streams[1].count = 2;
        c.streams[2].filters = {{1, 10}, {1, 11}, {0, 5}, {2, 20}}; // a repeated group and a 0
        c.streams[2].count = 2;
    });
    const Run run = Update(server);
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(run.result.modifiedCount, 3); // filter rows do not count
    const Lines dump = DumpCatalog(file);
    // The dump ends with the F rows, so with exactly three filters left these are all of them.
    // Stream 3 keeps (1, 10) and (2, 20) but not (1, 11) or (0, 5), and stream 2 has none.
    const Lines filters(dump.end() - 3, dump.end());
    EXPECT_EQ(filters, (Lines{"F|1|2|21", "F|3|1|10", "F|3|2|20"}));
}

TEST_F(CatalogUpdateTest, ServerTextsAreStoredVerbatimButForQuotes) {
    // Printf specifiers and SQL-like text must come back unchanged; only double quotes become
    // single quotes.
    const std::string hostile = "%s %d '); DROP TABLE STREAMS; -- \"quoted\" ;-x";
    FakeCatalog c = SmallCatalog();
    c.groups[0].name = hostile;
    c.items[0].name = "It's - \"A\"";
    c.streams[0].name = hostile;
    c.streams[0].site = "http://x/?a=1&b='2'";
    c.streams[0].url = "mms://u/\"q\";DELETE FROM FILTERS";
    CatalogServer server(c);
    ASSERT_FALSE(Update(server).result.failed);
    const std::string stored = "%s %d '); DROP TABLE STREAMS; -- 'quoted' ;-x";
    EXPECT_EQ(Text("SELECT NAME FROM FILTERGROUPS WHERE FILTERGROUP_ID = 1"), stored);
    EXPECT_EQ(Text("SELECT NAME FROM GROUPITEMS WHERE GROUPITEM_ID = 10"), "It's - 'A'");
    EXPECT_EQ(Text("SELECT NAME FROM STREAMS WHERE STREAM_ID = 1"), stored);
    EXPECT_EQ(Text("SELECT SITE FROM STREAMS WHERE STREAM_ID = 1"), "http://x/?a=1&b='2'");
    EXPECT_EQ(Text("SELECT URL FROM STREAMS WHERE STREAM_ID = 1"),
              "mms://u/'q';DELETE FROM FILTERS");
    // Three filters remain, so the FILTERS text in the URL was stored as text and not run.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FILTERS"), 3);
}

TEST_F(CatalogUpdateTest, MixedLineEndsAndMalformedLines) {
    CatalogServer server(SmallCatalog());
    server.SetOverride("get_streams_ids.php", [](const HttpRequest&, HttpReply reply) {
        // \r, \n and \r\n all end lines here, and the last line has no line end at all.
        reply.body = "1-1\r2-1\n\n3-1\r\nrubbish\r\n9-";
        return reply;
    });
    server.SetOverride("get_streams_names.php", [](const HttpRequest&, HttpReply reply) {
        // Malformed lines between good ones, and a line never asked for.
        reply.body = "1-1-;1-10;-One\x01s\x01u1\rbroken line\n2-1-;-Two\x01s\r\n"
                     "0-1-;-Zero\x01s\x01u\r\n4-1-;-Unasked\x01\x01u4\n3-1-;-Three\x01\x01u3";
        // Of these lines only streams 1, 3 and the unasked 4 are expected to be stored. "broken
        // line", the stream 2 line and the id 0 line are not.
        return reply;
    });
    const Run run = Update(server);
    EXPECT_FALSE(run.result.failed);
    // The blank line and "rubbish" give identifier 0, which is never asked for; "9-" is 9 with
    // count 0.
    EXPECT_EQ(server.NamesRequests("get_streams_names.php"), Lines{"1-3,9-9"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS"), 3); // 1, 3 and the unasked 4
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS WHERE STREAM_ID IN (1, 3, 4)"), 3);
}

TEST_F(CatalogUpdateTest, ManyChangesGoInBoundedRequestsWithOneRunningCount) {
    FakeCatalog c;
    // Only odd ids, so no two are neighbours and each becomes its own range, 4,500 in all.
    for (int id = 1; id <= 9000; id += 2) // 4,500 ranges of one
        c.streams.push_back({id, 1, {{1, 10}}, "S", "", "u" + std::to_string(id)});
    CatalogServer server(c);
    const Run run = Update(server);
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS"), 4500);
    const Lines requests = server.NamesRequests("get_streams_names.php");
    EXPECT_GE(requests.size(), 3u);
    for (const HttpRequest& r : server.Http().Requests()) {
        // BaseUrl ends with "/" and every target starts with one, so subtracting 1 gives the
        // length of the full URL that was requested.
        EXPECT_LE(server.BaseUrl().size() - 1 + r.target.size(), kMaxRequestUrlLength);
        std::vector<IdRange> ranges;
        if (r.target.find("names") != std::string::npos) {
            // The range list is whatever follows the first "=" in the target.
            ASSERT_TRUE(ParseRangeList(r.target.substr(r.target.find("=") + 1), ranges));
            EXPECT_LE(ranges.size(), kMaxIdsPerRequest);
        }
    }
    // Spread over several requests, the step still prints one status line with the total and one
    // progress count that only rises.
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "Load new(updated) streams (4500)..."),
              1);
    for (std::size_t k = 1; k < run.progress.size(); ++k)
        EXPECT_GT(run.progress[k].first, run.progress[k - 1].first);
    EXPECT_EQ(run.progress.back(), std::make_pair(4500, 4500));
}

TEST_F(CatalogUpdateTest, CutNamesAnswerDropsItsLastLine) {
    FakeCatalog c;
    // 2,000 lines of 3 KB, more than 5 MiB. The URL ends the line, so a cut
    // line would still parse, with a shorter URL.
    const std::string tail(3000, 'x');
    for (int id = 100001; id <= 102000; ++id)
        c.streams.push_back({id, 1, {}, "S", "", "mms://u/" + std::to_string(id) + "/" + tail});
    CatalogServer server(c);
    const Run first = Update(server);
    EXPECT_FALSE(first.result.failed);
    const int stored = Count("SELECT COUNT(*) FROM STREAMS");
    EXPECT_GT(stored, 1000);
    EXPECT_LT(stored, 2000);
    // Every stored URL has the full 3,015 bytes, so the line cut at the limit was dropped, not
    // stored short.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS WHERE LENGTH(URL) <> 3015"), 0);
    // The next run fetches the rest.
    Update(server);
    // The first run stored the first part, so the second run asks only for the ids still missing.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS"), 2000);
}

TEST_F(CatalogUpdateTest, StopDuringNamesKeepsTheRowsStoredSoFar) {
    FakeCatalog c = GenerateCatalog(2, 3, 500, 2);
    CatalogServer server(c);
    const Run run = Update(server.BaseUrl(), [&](int count) {
        // The check on terminated keeps Stop from being pressed twice.
        if (count >= 1 && !terminated.load())
            Stop();
    });
    // The first stored row (a filter group) presses Stop: nothing after it is stored.
    EXPECT_TRUE(run.result.stopped);
    // A stop is not a failure: the run still ends with "Complete!".
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(run.lines.back(), "Complete!");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FILTERGROUPS"), 1); // the first row stopped it
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GROUPITEMS"), 0);
    EXPECT_EQ(run.result.modifiedCount, 1);
}

TEST_F(CatalogUpdateTest, StopEndsAStalledRequestAtOnce) {
    CatalogServer server(SmallCatalog());
    server.SetOverride("get_streams_ids.php", [](const HttpRequest&, HttpReply reply) {
        // The streams ids answer sends 4 bytes and then waits. Groups and items (2 + 3 = 5 rows)
        // are stored before it.
        reply.mode = HttpReply::Mode::Stall;
        reply.cutAt = 4;
        return reply;
    });
    Clock::time_point stoppedAt;
    std::thread stopper([&] {
        ASSERT_TRUE(server.Http().WaitForStall(10000));
        // The time is taken in the stopper just before Stop and compared after Update returns.
        stoppedAt = Clock::now();
        Stop();
    });
    const Run run = Update(server);
    const auto took = Clock::now() - stoppedAt;
    stopper.join();
    EXPECT_LT(took, std::chrono::milliseconds(600)); // not after the 1 s poll interval
    EXPECT_TRUE(run.result.stopped);
    EXPECT_FALSE(run.result.failed);
    EXPECT_EQ(run.result.modifiedCount, 5); // groups and items stored before
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS"), 0);
}

TEST_F(CatalogUpdateTest, FailedIdsRequestsEndTheRunWithAFailureLine) {
    const struct {
        const char* name;
        std::function<HttpReply(HttpReply)> reply;
        const char* reason;
    } cases[] = {
        {"404",
         [](HttpReply) {
             // Besides the 404, the other cases are an answer one full kMaxAnswerSize longer than
             // its normal body, and a reset after 100,000 of 200,000+ bytes. The reset case has an
             // empty reason, which any text contains, so only the prefix is checked there.
             return HttpReply{404, "1-1\r\n2-1\r\n"};
         },
         "HTTP status 404"},
        {"cut at 5 MiB",
         [](HttpReply r) {
             r.body += std::string(std::size_t(kMaxAnswerSize), '\n');
             return r;
         },
         "longer than 5242880 bytes"},
        {"reset",
         [](HttpReply r) {
             r.body += std::string(200000, '\n');
             r.mode = HttpReply::Mode::Reset;
             r.cutAt = 100000;
             return r;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogServer server(SmallCatalog());
        // Every case gets its own server, and the first run stores the full catalog.
        terminated.store(false); // a failed ids request sets it
        Update(server);
        server.SetOverride("get_groupitems_ids.php",
                           [&](const HttpRequest&, HttpReply r) { return c.reply(std::move(r)); });
        // Raising group 1 to count 2 makes the second run store one row before the items ids list
        // fails.
        server.Edit([](FakeCatalog& cat) { cat.groups[0].count = 2; });
        server.Http().ClearRequests();
        const Run run = Update(server);
        EXPECT_TRUE(run.result.failed);
        EXPECT_EQ(run.result.modifiedCount, 1); // the group stored before the failure
        ASSERT_GE(run.lines.size(), 2u);
        EXPECT_EQ(run.lines.back(), "Update failed!");
        const std::string& why = run.lines[run.lines.size() - 2];
        EXPECT_EQ(why.rfind("Cannot reach the update server: ", 0), 0u) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // The failed list does not withdraw anything, so all three items stay active.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM GROUPITEMS WHERE ISACTIVE = TRUE"), 3);
        // Groups ids, group names and the failed items ids; the streams step never starts.
        EXPECT_EQ(server.Http().Requests().size(), 3u); // nothing after the failed list
        // A fresh file, so the next case starts empty again.
        std::filesystem::remove(file);
        CreateCatalogFile(file);
    }
}

TEST_F(CatalogUpdateTest, UnreachableServerFails) {
    std::string url;
    {
        // The server is destroyed at the end of the block, so its URL reaches nothing.
        CatalogServer gone;
        url = gone.BaseUrl();
    }
    const Run run = Update(url);
    EXPECT_TRUE(run.result.failed);
    EXPECT_EQ(run.lines, (Lines{"Process started...", "Connecting...",
                                "Read and calculate filter groups list...", run.lines.at(3),
                                "Update failed!"}));
    // The fourth line is the reason, whatever the socket error text is.
    EXPECT_EQ(run.lines[3].rfind("Cannot reach the update server: ", 0), 0u);
}

TEST_F(CatalogUpdateTest, DatabaseErrorEndsTheRunAndKeepsWhatWasStored) {
    CatalogServer server(SmallCatalog());
    {
        CatalogConnection db(MakeConnectionString(file));
        // Dropping FILTERS makes the stream step fail while it writes filter rows.
        db.Exec("DROP TABLE FILTERS");
    }
    const Run run = Update(server);
    EXPECT_TRUE(run.result.failed);
    EXPECT_EQ(run.lines.back(), "Update failed!");
    const std::string& why = run.lines[run.lines.size() - 2];
    EXPECT_EQ(why.rfind("Update failed: ", 0), 0u) << why;
    EXPECT_NE(why.find("FILTERS"), std::string::npos) << why;
    // Groups and items were committed before the error (2 + 3 = 5), and no transaction is left
    // open.
    EXPECT_EQ(run.result.modifiedCount, 5);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GROUPITEMS"), 3); // committed before the error
    CatalogConnection db(MakeConnectionString(file));
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(CatalogUpdateTest, FailedNamesRequestEndsOnlyThatStep) {
    CatalogServer server(SmallCatalog());
    // Only the items names request fails. The run is marked failed, yet the stream step still runs
    // and stores all three streams.
    server.SetOverride("get_groupitems_names.php", [](const HttpRequest&, HttpReply) {
        return HttpReply{503, "busy"};
    });
    const Run run = Update(server);
    EXPECT_TRUE(run.result.failed); // the catalog is incomplete
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(),
                        "Cannot load new(updated) filter items: HTTP status 503"),
              run.lines.end());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GROUPITEMS"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM STREAMS"), 3); // the next pass ran
    EXPECT_EQ(run.lines.back(), "Update failed!");
}
