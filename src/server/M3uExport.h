// The "export-m3u" command: writes the active channels of an application
// catalog file (or those of a favorites, filter or history list, with the
// list's own condition) as an M3U playlist for any other player.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quendra::server {

struct ExportOptions {
    std::string databaseFile;
    std::string outputFile; // empty: standard output
    enum class Selection { All, Favorites, FilterItem, History } selection = Selection::All;
    int groupId = 0, itemId = 0;
    int historyDays = 0; // 0: today's calendar date; n: the last n days
};

extern const char* const kExportHelp;

bool ParseExportOptions(const std::vector<std::string>& args, ExportOptions& options, bool& help,
                        std::string& error);

struct ExportResult {
    int written = 0;
    int skipped = 0; // channels whose address cannot stand on a playlist line
};

// Reads the catalog read-only and writes the playlist to out. Throws
// std::runtime_error (SqliteError) when the catalog cannot be read.
ExportResult ExportM3u(const ExportOptions& options, std::ostream& out);

// Parses, exports to the file or standard output, and returns the exit code.
int RunExportM3u(const std::vector<std::string>& args);

} // namespace quendra::server
