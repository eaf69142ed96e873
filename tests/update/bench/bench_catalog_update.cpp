// Benchmark of "quendra-catalog update" against a generated catalog of
// 100,000 channels served from 127.0.0.1: wall time and peak memory of the
// command for a first full update, a run with nothing changed, and a run
// with 5% changed and 1% withdrawn. Prints figures; asserts nothing.
#include "CatalogServer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace quendra::test;

namespace {

struct Figures {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = -1;
};

Figures RunUpdate(const std::string& file, const std::string& url) {
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout); // else the child would print the parent's buffer again
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The log goes nowhere: the figures are the command's own work.
        std::freopen("/dev/null", "w", stdout);
        ::execl(QUENDRA_CATALOG_TOOL, QUENDRA_CATALOG_TOOL, "update", "--db", file.c_str(),
                "--server", url.c_str(), (char*)nullptr);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.peakKb = usage.ru_maxrss;
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

void Print(const char* name, const Figures& f, double goalSeconds) {
    std::printf("%-34s %7.2f s (goal < %.1f s)   peak %6.1f MB (goal < 200 MB)   exit %d\n", name,
                f.seconds, goalSeconds, f.peakKb / 1024.0, f.exitCode);
}

} // namespace

int main(int argc, char** argv) {
    // "--serve [streams]": only serve the catalog until stdin closes, for
    // profiling the command by hand.
    const bool serveOnly = argc > 1 && std::string(argv[1]) == "--serve";
    const int streamsArg = serveOnly ? 2 : 1;
    const int streams = argc > streamsArg ? std::atoi(argv[streamsArg]) : 100000;
    if (serveOnly) {
        CatalogServer server(GenerateCatalog(5, 400, streams, 5));
        std::printf("%s\n", server.BaseUrl().c_str());
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quendra-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "catalog.dat").string();

    std::printf("Catalog: %d streams, 5 filter groups, 2,000 filter items, 4 to 5 filters each\n",
                streams);
    CatalogServer server(GenerateCatalog(5, 400, streams, 5));

    Print("first full update", RunUpdate(file, server.BaseUrl()), 6.0);
    Print("nothing changed", RunUpdate(file, server.BaseUrl()), 1.5);

    server.Edit([](FakeCatalog& c) {
        for (std::size_t k = 0; k < c.streams.size(); ++k) {
            ServerStream& s = c.streams[k];
            if (k % 20 == 3) { // 5% changed
                s.count += 1;
                s.name += " (new)";
                if (!s.filters.empty())
                    s.filters.pop_back();
            } else if (k % 100 == 7) { // 1% withdrawn
                s.active = false;
            }
        }
    });
    Print("5% changed, 1% withdrawn", RunUpdate(file, server.BaseUrl()), 2.0);
    std::filesystem::remove_all(dir);
    return 0;
}
