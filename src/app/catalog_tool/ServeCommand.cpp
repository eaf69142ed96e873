// quendra-catalog serve: publishes a catalog built from M3U playlists over
// the update protocol (the work is in the server library).
#include "app/catalog_tool/Subcommands.h"

#include "server/ServeOptions.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quendra {

int RunServeCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    server::ServeOptions options;
    bool help = false;
    std::string error;
    if (!server::ParseServeOptions(args, options, help, error)) {
        std::fprintf(stderr, "quendra-catalog serve: %s\n\n%s", error.c_str(), server::kServeHelp);
        return 2;
    }
    if (help) {
        std::fputs(server::kServeHelp, stdout);
        return 0;
    }
    return server::RunServe(options);
}

} // namespace quendra
