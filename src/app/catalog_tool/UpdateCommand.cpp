// "quendra-catalog update": the update window's synchronisation without a
// window, for scripts and cron.
#include "app/catalog_tool/Subcommands.h"

#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "update/CatalogUpdate.h"
#include "update/UpdateServerUrl.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace quendra {

namespace {

// Exit codes of the subcommand; --help also exits with 0.
constexpr int kExitComplete = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Returned only when a signal stopped a run that did not fail.
constexpr int kExitStopped = 3;
// Without a Stop button a silent server would hold a cron job for ever.
constexpr long kStallTimeoutSeconds = 120;

const char* const kUpdateHelp =
    "Usage: quendra-catalog update --db FILE [--server URL]\n"
    "\n"
    "Brings the catalog FILE up to the update server's state, as the Update\n"
    "button of the program does: filter groups, filter items and streams that\n"
    "the server no longer lists are made inactive, new and changed ones are\n"
    "fetched and stored.\n"
    "\n"
    "  --db FILE     the catalog database; created from the template empty.dat\n"
    "                when it does not exist\n"
    "  --server URL  base URL of the update server; default: the setting\n"
    "                ServerURL of section [Update] in the settings file beside\n"
    "                FILE (FILE with the extension .ini), else\n"
    "                http://127.0.0.1:8080/\n"
    "  -h, --help    show this text\n"
    "\n"
    "Prints the status lines of the run, one per line, and last\n"
    "\"Items modified - N\". SIGINT or SIGTERM stop the run; what was stored\n"
    "stays stored.\n"
    "\n"
    "Exit status: 0 complete, 1 failed (the catalog may be incomplete),\n"
    "2 wrong arguments, 3 stopped by a signal.\n";

// dbFile stays empty unless --db is given. server stays empty when the settings file should
// decide.
struct UpdateArguments {
    std::string dbFile;
    std::optional<std::string> server;
    bool help = false;
};

// Returns an error text, or nothing when the arguments are usable.
std::optional<std::string> ParseArguments(int argc, char** argv, UpdateArguments& args) {
    // Both --name=value and --name value are accepted. A later option replaces an earlier one of
    // the same name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the text after '=', or the next argument, advancing i past it. A bare option as
        // the last argument yields nothing.
        const auto value = [&](const char* name) -> std::optional<std::string> {
            const std::string prefix = std::string(name) + "=";
            if (arg.rfind(prefix, 0) == 0)
                return arg.substr(prefix.size());
            if (arg == name && i + 1 < argc)
                return std::string(argv[++i]);
            return std::nullopt;
        };
        // --help does not end the loop, so a bad argument after it is still an error.
        if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg == "--db" || arg.rfind("--db=", 0) == 0) {
            const auto v = value("--db");
            // A missing value and an empty one such as --db= are both errors.
            if (!v || v->empty())
                return "--db needs a file name";
            args.dbFile = *v;
        } else if (arg == "--server" || arg.rfind("--server=", 0) == 0) {
            const auto v = value("--server");
            if (!v || v->empty())
                return "--server needs a URL";
            args.server = *v;
        } else {
            return "unknown argument \"" + arg + "\"";
        }
    }
    // --db may be left out only together with --help.
    if (!args.help && args.dbFile.empty())
        return "--db FILE is required";
    return std::nullopt;
}

// Status lines one per line; on a terminal the names line's running count
// rewrites that line, as the update window does with its last log line.
class ConsoleReporter : public UpdateReporter {
public:
    // Checked once. Progress is rewritten only on a terminal, so redirected output stays plain
    // lines.
    ConsoleReporter() : terminal_(isatty(STDOUT_FILENO) == 1) {}

    void PostStatus(const std::string& text) override {
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        // Kept for PostProgress, which rewrites this line.
        lastLine_ = text;
    }
    void PostProgress(int progressCount, int /*changedCount*/) override {
        if (!terminal_)
            return;
        // Only a line containing "..." shows a count; any other line is left as printed.
        const std::size_t dots = lastLine_.find("...");
        if (dots == std::string::npos)
            return;
        // Moves up to the line just printed, clears it and reprints it cut after the dots with the
        // count. A last line "abc... x" with count 17 becomes "abc... 17". lastLine_ is not
        // changed, so each call replaces the previous count.
        std::printf("\033[A\r\033[K%s %d\n", lastLine_.substr(0, dots + 3).c_str(), progressCount);
        std::fflush(stdout);
    }

private:
    const bool terminal_;
    std::string lastLine_;
};

// SIGINT and SIGTERM stop the run the way the Stop button does: the flag is
// set and the session closed, so a pending request ends at once. A thread
// waits for the signals, which are blocked everywhere else.
class StopOnSignals {
public:
    StopOnSignals(std::atomic<bool>& terminated, InternetSessionField& session) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        // SIGUSR1 is not a stop; the destructor sends it only to end the waiter's loop.
        sigaddset(&signals_, SIGUSR1);
        // Blocked before the waiter thread is created, which inherits the mask, as do threads
        // started later from this thread. In those threads the signals stay pending for sigwait
        // instead of taking their default action.
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        waiter_ = std::thread([this, &terminated, &session] {
            int received = 0;
            // Each SIGINT or SIGTERM sets the flags and closes the session again. The loop ends on
            // SIGUSR1 or on a sigwait error.
            while (sigwait(&signals_, &received) == 0 && received != SIGUSR1) {
                stoppedBySignal_.store(true);
                terminated.store(true);
                // Closing the session ends a request in progress, so the update sees terminated
                // without waiting out a stall.
                CloseInternetSession(session);
            }
        });
    }
    ~StopOnSignals() {
        // Sent to the waiter thread itself, which is blocked in sigwait on the same set.
        pthread_kill(waiter_.native_handle(), SIGUSR1);
        waiter_.join();
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    bool StoppedBySignal() const { return stoppedBySignal_.load(); }

private:
    sigset_t signals_;
    std::thread waiter_;
    std::atomic<bool> stoppedBySignal_{false};
};

bool PrepareDatabase(const std::string& file) {
    // Only existence is checked; an existing file is used as it is.
    if (std::filesystem::exists(file))
        return true;
    std::string errorText;
    if (CreateDatabase(MakeConnectionString(file), errorText))
        return true;
    std::fprintf(stderr, "Database error: cannot create \"%s\": %s\n", file.c_str(),
                 errorText.c_str());
    return false;
}

int RunUpdate(const std::string& file, const std::string& serverUrl) {
    std::atomic<bool> terminated{false};
    // Declared outside the block so the flag and session outlive the waiter thread, which uses
    // them until the stopper's destructor joins it.
    InternetSessionField session;
    ConsoleReporter reporter;
    UpdateRunResult result;
    bool stoppedBySignal = false;
    {
        // Constructed first, so the signals are blocked before any connection or update work
        // starts. In the block it is destroyed last, after the update and the connection.
        StopOnSignals stopper(terminated, session);
        CatalogConnection connection(MakeConnectionString(file));
        InternetSessionOptions options;
        // Limits how long the session waits on a server that sends nothing.
        options.stallTimeoutSeconds = kStallTimeoutSeconds;
        CatalogUpdate update(connection, serverUrl, reporter, terminated, session, options);
        result = update.Execute();
        // Read inside the block, while the stopper still exists.
        stoppedBySignal = stopper.StoppedBySignal();
    }
    // Printed alike for complete, failed and stopped runs.
    std::printf("Items modified - %d\n", result.modifiedCount);
    std::fflush(stdout);
    // Failure wins over a stop: a run that a signal stopped and that failed exits with 1.
    if (result.failed)
        return kExitFailed;
    return stoppedBySignal ? kExitStopped : kExitComplete;
}

} // namespace

int RunUpdateCommand(int argc, char** argv) {
    UpdateArguments args;
    if (const auto error = ParseArguments(argc, argv, args)) {
        std::fprintf(stderr, "quendra-catalog update: %s\n\n%s", error->c_str(), kUpdateHelp);
        return kExitUsage;
    }
    if (args.help) {
        std::fputs(kUpdateHelp, stdout);
        return kExitComplete;
    }
    InitAppPaths(); // where the template catalog is
    // Made absolute and normalised, so the database and settings paths do not depend on how the
    // path was typed. For example, "data/../cat.dat" from /home/u becomes /home/u/cat.dat.
    const std::string file = std::filesystem::absolute(args.dbFile).lexically_normal().string();
    // An explicit --server wins. Otherwise the file with .ini in place of the extension is read:
    // /home/u/cat.dat gives /home/u/cat.ini.
    const std::string serverUrl = args.server ? NormalizeServerUrl(*args.server)
                                              : UpdateServerUrl(PathLessExtension(file) + ".ini");
    // PrepareDatabase has already reported the error, and no update runs.
    if (!PrepareDatabase(file))
        return kExitFailed;
    // A standard exception from the run is printed and becomes exit status 1.
    try {
        return RunUpdate(file, serverUrl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendra-catalog update: %s\n", e.what());
        return kExitFailed;
    }
}

} // namespace quendra
