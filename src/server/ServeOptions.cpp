/*
 * Parses the serve command's arguments into ServeOptions and runs the server. ParseServeOptions
 * fills the listen, state, table, media, refresh, thread and engine settings, and takes each bare
 * argument as a playlist source. RunServe blocks the control signals, binds the port and publishes
 * a first catalog. It then runs the server on its own thread while the calling thread waits for
 * signals, and a Refresher rebuilds the catalog on SIGHUP or on a timer. It returns 0 after a stop
 * signal, or 1 when the server ended by itself or setup failed.
 */
#include "server/ServeOptions.h"

#include "foundation/TextRoutines.h"

#include "server/TextClean.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace quendra::server {

const char* const kServeHelp = R"(Usage: quendra-catalog serve [OPTIONS] PLAYLIST...

Publishes a channel catalog built from M3U/M3U8 playlists (files or http/https
addresses) to the application's Update button, over the six-script update
protocol.

Options:
  --listen ADDR:PORT       address to listen on (default 127.0.0.1:8080; port 0
                           picks a free port, shown in the log)
  --base-path PATH         path under which the scripts answer (default /);
                           the application's ServerURL is http://ADDR:PORT/PATH
  --state FILE             state file that keeps identifiers stable
                           (default ./quendra-catalog-state.db)
  --tables DIR             folder with channels.csv, feeds.csv, countries.csv,
                           languages.csv and categories.csv of the open channel
                           database, to enrich streams by their tvg-id
  --refresh MINUTES        read the playlists again every MINUTES minutes
                           (default 0: only on SIGHUP)
  --player SCHEME=ENGINE   engine for stream addresses of a scheme, e.g.
                           --player rtsp=1 (repeatable)
  --player-for PLAYLIST=ENGINE
                           engine for every stream of one of the PLAYLISTs
  --default-player ENGINE  engine when no other rule applies (default 2)
  --media DIR              also serve the files of DIR under /media/
  --threads N              worker threads (default 8)
  --help                   this text

Mapping to the catalog:
  Group 1 "Player"        item 1 "Real" (engine 1, libmpv) or 2 "Windows"
                          (engine 2, GStreamer). Rule, first match wins:
                          --player-for of the stream's playlist, then
                          --player of its address scheme, then
                          --default-player, which is 2 unless given.
  Group 2 "Genre"         group-title (or #EXTGRP); else the channel's first
                          category from the tables.
  Group 3 "Country"       tvg-country (codes named from the tables); else the
                          channel's country from the tables.
  Group 4 "Language"      tvg-language (codes named from the tables); else the
                          first language of the stream's feed (or the
                          channel's main feed) from the tables.
  Group 5 "Station Type"  "Radio" when the entry has radio="true", else "TV".
  A stream has at most one item per group: of a list ("US;CA") the first.
  Name: the title after the comma, else tvg-name, else the channel's name from
  the tables, else the address. Site: the channel's website from the tables.
  Names and sites lose control characters (byte 1, line breaks); names are cut
  to 200 bytes, item names to 100; a site over 255 bytes is left out; entries
  whose address has no scheme, holds control characters or exceeds 2048 bytes
  are skipped. #EXTVLCOPT lines are read and never become part of an address.
  A stream is known by its address: the first entry of an address wins.

Identifiers and update counts are kept in the state file: a row keeps its
identifier for ever; its update count rises when its data changes or when it
returns after having left the playlists. A stream no longer in the playlists
is not listed, so clients mark it inactive.

Signals: SIGHUP reads the playlists again; SIGINT and SIGTERM stop the server.
When a playlist cannot be read, the catalog served so far stays unchanged.
Every request is logged to stderr with its status and size.
)";

namespace {

// Succeeds only when the whole text is a decimal int; a trailing character or empty text fails.
bool ParseInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Accepts only the two engine constants, whatever other number parses.
bool ParseEngine(const std::string& text, int& engine) {
    return ParseInt(text, engine) && (engine == kEngineReal || engine == kEngineWindows);
}

bool ParseListen(const std::string& text, ServerOptions& server) {
    // Splits at the last colon so that an IPv6 host keeps its own colons: "[::1]:0" gives host ::1
    // and port 0. A leading colon, which leaves no host, is refused.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    int port = 0;
    if (!ParseInt(text.substr(colon + 1), port) || port < 0 || port > 65535)
        return false;
    server.host = text.substr(0, colon);
    // Brackets around the host are removed only when something stands between them.
    if (server.host.size() > 2 && server.host.front() == '[' && server.host.back() == ']')
        server.host = server.host.substr(1, server.host.size() - 2);
    server.port = port;
    return true;
}

// "NAME=ENGINE", split at the last "=" (playlist addresses may hold "=").
bool SplitAssignment(const std::string& text, std::string& name, int& engine) {
    std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    name = text.substr(0, eq);
    return ParseEngine(text.substr(eq + 1), engine);
}

} // namespace

bool ParseServeOptions(const std::vector<std::string>& args, ServeOptions& options, bool& help,
                       std::string& error) {
    help = false;
    // --player-for names are held back until all arguments are read, because the playlist they
    // name may come later on the command line.
    std::vector<std::pair<std::string, int>> perPlaylist;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and advances i past it.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Help ends parsing at once and succeeds, even with no playlist given.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--listen") {
            if (!value(v))
                return false;
            if (!ParseListen(v, options.server)) {
                error = "--listen wants ADDR:PORT, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--base-path") {
            if (!value(options.server.basePath))
                return false;
        } else if (arg == "--state") {
            if (!value(options.stateFile))
                return false;
        } else if (arg == "--tables") {
            if (!value(options.tablesFolder))
                return false;
        } else if (arg == "--media") {
            if (!value(options.server.mediaDir))
                return false;
        } else if (arg == "--refresh" || arg == "--threads") {
            int n = 0;
            if (!value(v))
                return false;
            // Both options refuse negative numbers. Threads must also lie between 1 and 256, while
            // a refresh of 0 turns the timer off.
            if (!ParseInt(v, n) || n < 0 || (arg == "--threads" && (n < 1 || n > 256))) {
                error = arg + ": not a valid number: \"" + v + "\"";
                return false;
            }
            if (arg == "--refresh")
                options.refreshMinutes = n;
            else
                options.server.threads = static_cast<std::size_t>(n);
        } else if (arg == "--player" || arg == "--player-for") {
            std::string name;
            int engine = 0;
            if (!value(v))
                return false;
            if (!SplitAssignment(v, name, engine)) {
                error = arg + " wants NAME=ENGINE with ENGINE 1 or 2, not \"" + v + "\"";
                return false;
            }
            if (arg == "--player")
                options.playerRule.byScheme[AsciiLower(name)] = engine;
            else
                perPlaylist.emplace_back(name, engine);
        } else if (arg == "--default-player") {
            if (!value(v))
                return false;
            if (!ParseEngine(v, options.playerRule.defaultEngine)) {
                error = "--default-player wants 1 or 2, not \"" + v + "\"";
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            options.sources.push_back({arg, std::nullopt});
        }
    }
    // Matching is by exact text, and every source with that text gets the engine. A name that
    // matches no source is an error, and when one playlist has two --player-for, the later one
    // wins.
    for (const auto& [name, engine] : perPlaylist) {
        bool found = false;
        for (CatalogSource& source : options.sources)
            if (source.location == name) {
                source.engine = engine;
                found = true;
            }
        if (!found) {
            error = "--player-for names \"" + name + "\", which is not one of the playlists";
            return false;
        }
    }
    if (options.sources.empty()) {
        error = "no playlist given";
        return false;
    }
    return true;
}

namespace {

// Rebuilds the catalog on request and on a timer, on its own thread, and
// publishes the result; a failed rebuild keeps the catalog served so far.
class Refresher {
public:
    // thread_ is declared last, so the mutex, condition variable and flags are all constructed
    // before Loop starts running on it.
    Refresher(CatalogBuilder& builder, CatalogServer& server, int minutes)
        : builder_(builder), server_(server), minutes_(minutes), thread_([this] { Loop(); }) {}
    // stopping_ is set under the lock so that Loop cannot miss it between its check and its wait,
    // and join then waits for any rebuild in progress.
    ~Refresher() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // A request made while a rebuild runs stays in requested_ and causes one more rebuild
    // afterwards; several such requests merge into one.
    void Request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        wake_.notify_all();
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto due = [this] { return requested_ || stopping_; };
            // With an interval set, the wait also ends on timeout with no request, which gives the
            // timed rebuild. With 0, only Request or the destructor wakes it.
            if (minutes_ > 0)
                wake_.wait_for(lock, std::chrono::minutes(minutes_), due);
            else
                wake_.wait(lock, due);
            // Stopping wins over a pending request, so no rebuild starts during shutdown.
            if (stopping_)
                return;
            requested_ = false;
            // The lock is released during the rebuild so that Request and the destructor do not
            // block on it.
            lock.unlock();
            Rebuild();
            lock.lock();
        }
    }
    void Rebuild() {
        std::fprintf(stderr, "refreshing the catalog\n");
        try {
            BuildReport report;
            // Publish runs only when Build returns, so an exception leaves the published catalog
            // as it was.
            server_.Publish(builder_.Build(report));
            std::fprintf(stderr, "catalog refreshed: %s\n", report.Summary().c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "refresh failed, still serving the previous catalog: %s\n",
                         e.what());
        }
    }

    CatalogBuilder& builder_;
    CatalogServer& server_;
    int minutes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false, stopping_ = false;
    std::thread thread_;
};

} // namespace

int RunServe(const ServeOptions& options) {
    // The signals are taken by sigwait below; every thread started from here
    // on inherits this mask, so none of them is interrupted by them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to happen before any thread is created, so that every thread inherits the blocked
    // mask.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A client that hangs up while its answer is written must not end the server.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // The port is taken first, so that a port in use is reported before
        // any work; connections wait in the backlog until the catalog is ready.
        CatalogServer server(options.server, std::make_shared<CatalogSnapshot>());
        // Bind returns the port actually in use, which differs from the option when port 0 asked
        // for a free port.
        int port = server.Bind();
        CatalogBuilder builder(options.sources, options.tablesFolder, options.playerRule,
                               options.stateFile);
        BuildReport report;
        // If this first build throws, the catch below ends the command with exit code 1.
        server.Publish(builder.Build(report));
        std::fprintf(stderr, "catalog ready: %s\n", report.Summary().c_str());
        std::fprintf(stderr, "listening on http://%s:%d%s\n", options.server.host.c_str(), port,
                     server.BasePath().c_str());
        if (!options.server.mediaDir.empty())
            std::fprintf(stderr, "media of %s at http://%s:%d/media/\n",
                         options.server.mediaDir.c_str(), options.server.host.c_str(), port);

        // serverEnded is written by the serving thread and read here, hence atomic; signalled is
        // only touched by this thread.
        std::atomic<bool> serverEnded = false;
        bool signalled = false;
        std::thread serving([&] {
            server.Run();
            serverEnded = true;
        });
        {
            // Created after the first catalog is published, so its first timed rebuild comes a
            // full interval later.
            Refresher refresher(builder, server, options.refreshMinutes);
            // The 200 ms timeout lets the loop notice a server that ended by itself even when no
            // signal arrives.
            const timespec tick{0, 200 * 1000 * 1000};
            while (!serverEnded && !signalled) {
                // sigtimedwait returns -1 on timeout, which matches none of the cases below.
                int signal = sigtimedwait(&signals, nullptr, &tick);
                if (signal == SIGHUP)
                    refresher.Request();
                else if (signal == SIGINT || signal == SIGTERM)
                    signalled = true;
            }
            std::fprintf(stderr, "stopping\n");
            // A stop that comes before the listening loop has started is not
            // seen by it, so it is repeated until the loop has ended.
            while (!serverEnded) {
                server.Stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        // The Refresher was destroyed at the end of the block, after waiting for any rebuild, so
        // only the serving thread is left to join.
        serving.join();
        // 0 after a stop signal, and 1 when the server's loop ended by itself.
        return signalled ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendra-catalog serve: %s\n", e.what());
        return 1;
    }
}

} // namespace quendra::server
