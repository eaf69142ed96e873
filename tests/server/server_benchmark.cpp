// Benchmark of the catalog server (prints figures; not a test): a generated
// 100,000-stream playlist served by a real "quendra-catalog serve" process;
// catalog build time at start, time and size of each ids answer and of a
// names answer for all streams, the wall time of 20 "quendra-catalog update"
// clients updating from empty at once, and the server's peak memory.
//
// Usage: server_benchmark [STREAMS] [CLIENTS]
#include "ChildProcess.h"
#include "server/SqliteHandle.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>

using namespace quendra::server;
using namespace quendra::server::test;

namespace {

// Each stream is two lines, an #EXTINF line with its attributes and then its address, and every
// tenth stream also carries radio="true"; the reserve allows about 190 bytes per stream.
std::string GeneratePlaylist(int streams) {
    static const char* countries[] = {"DE", "FR", "US", "IN", "BR", "CN", "RU", "EG", "JP", "UA"};
    static const char* languages[] = {"German",  "French",  "English", "Hindi",   "Portuguese",
                                      "Chinese", "Russian", "Arabic",  "Japanese"};
    static const char* genres[] = {"News", "Sports",  "Music",     "Movies",
                                   "Kids", "General", "Religious", "Documentary"};
    std::string text = "#EXTM3U\n";
    text.reserve(static_cast<std::size_t>(streams) * 190);
    // snprintf cuts any line longer than this 512-byte buffer.
    char line[512];
    for (int i = 0; i < streams; ++i) {
        // 200 country codes, 90 languages, 40 genres: a few hundred items.
        std::snprintf(line, sizeof line,
                      "#EXTINF:-1 tvg-id=\"Channel%d.%s@SD\" tvg-country=\"%s%d\" "
                      "tvg-language=\"%s %d\" group-title=\"%s %d\"%s,Channel %d (720p)\n"
                      "https://cdn%d.example.com/live/channel%d/index.m3u8?token=%08x\n",
                      i, countries[i % 10], countries[i % 10], i % 20, languages[i % 9], i % 10,
                      genres[i % 8], i % 5, i % 10 == 0 ? " radio=\"true\"" : "", i, i % 97, i,
                      static_cast<unsigned>(i * 2654435761u));
        text += line;
    }
    return text;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Reads the VmHWM line of /proc/<pid>/status, the peak resident size in kB; atol skips the spaces
// after the colon. Gives -1 when the line is absent, as when the file cannot be read.
long PeakRssKb(pid_t pid) {
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// status -1 with 0 bytes marks a request that got no answer.
struct Timed {
    double ms;
    std::size_t bytes;
    int status;
};

Timed TimeGet(httplib::Client& client, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    auto result = client.Get(path);
    double ms = Ms(std::chrono::steady_clock::now() - start);
    if (!result)
        return {ms, 0, -1};
    return {ms, result->body.size(), result->status};
}

// Median of several runs of one request.
Timed MedianGet(httplib::Client& client, const std::string& path, int runs) {
    std::vector<Timed> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(TimeGet(client, path));
    std::sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
    return all[all.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int streams = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 20;
    const std::string tool = QUENDRA_CATALOG_TOOL;
    TempDir dir;
    // The stream is a temporary, closed and flushed at the end of this statement, before file_size
    // reads the size.
    std::ofstream(dir.File("big.m3u"), std::ios::binary) << GeneratePlaylist(streams);
    std::printf("playlist: %d streams, %.1f MB\n", streams,
                std::filesystem::file_size(dir.File("big.m3u")) / 1e6);

    // Two passes over the same state.db: the first starts without it, the second finds what the
    // first server left. Each server object ends with its pass, so the first is stopped and reaped
    // before the restart.
    for (const char* start : {"first start (empty state file)", "restart (state file exists)"}) {
        auto t0 = std::chrono::steady_clock::now();
        ChildProcess server({tool, "serve", "--listen", "127.0.0.1:0", "--state",
                             dir.File("state.db"), dir.File("big.m3u")},
                            dir.File("serve.out"), dir.File("serve.err"));
        // Allows up to 120 s for "listening on" to appear on stderr, since the catalog is built
        // before that.
        if (!server.WaitForOutput("listening on", 1, std::chrono::seconds(120))) {
            std::printf("server did not start:\n%s", server.ErrorOutput().c_str());
            return 1;
        }
        double readyMs = Ms(std::chrono::steady_clock::now() - t0);
        std::string err = server.ErrorOutput();
        // The build time is the text from the last " in " before "listening on" up to the end of
        // that line.
        std::size_t in = err.rfind(" in ", err.find("listening on"));
        std::printf("%s: catalog built in %s, listening after %.0f ms (process start included)\n",
                    start, err.substr(in + 4, err.find('\n', in) - in - 4).c_str(), readyMs);
        // The first pass only reports its start; all request and client figures come from the
        // restarted server.
        if (std::string(start).rfind("first", 0) == 0)
            continue; // measure the rest against the restarted server

        std::size_t at = err.find("listening on http://127.0.0.1:") + 30;
        int port = std::atoi(err.c_str() + at);
        httplib::Client client("127.0.0.1", port);
        for (const char* script :
             {"get_groups_ids.php", "get_groupitems_ids.php", "get_streams_ids.php"}) {
            Timed t = MedianGet(client, std::string("/") + script, 9);
            std::printf("  %-26s %8.2f ms  %9zu bytes  status %d (median of 9)\n", script, t.ms,
                        t.bytes, t.status);
        }
        // One range from 1 to the stream count asks for every stream's names in a single request;
        // the request after it asks for one more than that.
        Timed all = MedianGet(client, "/get_streams_names.php?Ids=1-" + std::to_string(streams), 5);
        std::printf("  %-26s %8.2f ms  %9zu bytes  status %d (all streams, median of 5)\n",
                    "get_streams_names.php", all.ms, all.bytes, all.status);
        Timed over = TimeGet(client, "/get_streams_names.php?Ids=1-" + std::to_string(streams + 1));
        std::printf("  oversized range list: status %d in %.2f ms\n", over.status, over.ms);

        std::printf("%d clients updating from empty at once...\n", clients);
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
        auto u0 = std::chrono::steady_clock::now();
        // All clients are started before any is awaited, so they update at the same time;
        // unique_ptr is needed because ChildProcess can be neither copied nor moved.
        std::vector<std::unique_ptr<ChildProcess>> updates;
        for (int c = 0; c < clients; ++c) {
            std::string n = std::to_string(c);
            updates.push_back(std::make_unique<ChildProcess>(
                std::vector<std::string>{tool, "update", "--db", dir.File("c" + n + ".dat"),
                                         "--server", url},
                dir.File("u" + n + ".out"), dir.File("u" + n + ".err")));
        }
        int failures = 0;
        // A nonzero exit code, or -1 for a timeout, counts as a failed run.
        for (auto& u : updates)
            failures += u->Wait(std::chrono::seconds(600)) != 0;
        double wallMs = Ms(std::chrono::steady_clock::now() - u0);
        int incomplete = 0;
        // A client database counts as incomplete when its active stream count differs from the
        // playlist's stream count or the query returns no row.
        for (int c = 0; c < clients; ++c) {
            SqliteDb db(dir.File("c" + std::to_string(c) + ".dat"), SqliteDb::Mode::ReadOnly);
            SqliteStatement q(db, "SELECT COUNT(*) FROM STREAMS WHERE ISACTIVE = 1");
            incomplete += !q.Step() || q.Int(0) != streams;
        }
        std::printf("  wall time %.1f s, %d failed runs, %d incomplete catalogs\n", wallMs / 1000,
                    failures, incomplete);
        // Read while the server still runs, so /proc still holds its status; dividing the kB by
        // 1024 gives MB.
        std::printf("server peak RSS: %.1f MB\n", PeakRssKb(server.Pid()) / 1024.0);
    }
    return 0;
}
