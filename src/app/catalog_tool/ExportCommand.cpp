// quendra-catalog export-m3u: writes the catalog, or one of its lists, as an
// M3U playlist (the work is in the server library).
#include "app/catalog_tool/Subcommands.h"

#include "server/M3uExport.h"

#include <string>
#include <vector>

namespace quendra {

int RunExportCommand(int argc, char** argv) {
    return server::RunExportM3u(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace quendra
