// The "serve" command: its options, its help text (which documents the
// mapping rules) and the run until SIGINT/SIGTERM, refreshing on SIGHUP and
// on a timer.
#pragma once

#include "server/CatalogBuilder.h"
#include "server/CatalogServer.h"

#include <string>
#include <vector>

namespace quendra::server {

struct ServeOptions {
    ServerOptions server;
    std::vector<CatalogSource> sources;
    std::string tablesFolder;
    std::string stateFile = "quendra-catalog-state.db";
    PlayerRule playerRule;
    int refreshMinutes = 0; // 0: only on SIGHUP
};

extern const char* const kServeHelp;

// Parses the arguments after "serve". Returns false with a message in error
// when they are wrong; help is set when --help was given.
bool ParseServeOptions(const std::vector<std::string>& args, ServeOptions& options, bool& help,
                       std::string& error);

// Builds the catalog, serves it, and returns the process exit code.
int RunServe(const ServeOptions& options);

} // namespace quendra::server
