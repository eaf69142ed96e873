// quendra-catalog: catalog maintenance from the command line, for scripts and
// cron. A thin dispatcher; each subcommand lives in its own file.
#include "app/catalog_tool/Subcommands.h"

#include <cstdio>
#include <cstring>

namespace {

// One dispatch entry. run receives argv shifted by one, so the command name becomes its argv[0].
// For example, "quendra-catalog update --help" calls run(2, {"update", "--help"}).
struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

const Subcommand kSubcommands[] = {
    {"update", quendra::RunUpdateCommand, "fetch the catalog from the update server"},
    {"serve", quendra::RunServeCommand, "publish a catalog built from M3U playlists"},
    {"export-m3u", quendra::RunExportCommand, "write the catalog as an M3U playlist"},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "Usage: quendra-catalog COMMAND [OPTIONS]\n\nCommands:\n");
    for (const Subcommand& command : kSubcommands)
        std::fprintf(out, "  %-12s %s\n", command.name, command.summary);
    std::fprintf(out, "\nRun \"quendra-catalog COMMAND --help\" for the options of a command.\n");
}

} // namespace

int main(int argc, char** argv) {
    // A missing command, like an unknown one, prints usage to stderr and returns 2. An explicit
    // help request prints to stdout and returns 0.
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    // Names match exactly and case-sensitively, and the first matching entry wins.
    for (const Subcommand& command : kSubcommands) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "quendra-catalog: unknown command \"%s\"\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
