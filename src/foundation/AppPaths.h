// Where the program keeps its files. Everything derives from the executable's
// own path: the catalog and the settings file take its name with ".dat" and
// ".ini", the template catalog is "empty.dat" beside it. When the executable's
// folder is not writable (a system-wide install) the catalog and the settings
// go to the per-user data folder instead.
#pragma once

#include <string>

namespace quendra {

extern std::string AppDir; // with its trailing "/"
extern std::string DatabaseFileName;
extern std::string TemplateDatabaseFileName; // first existing candidate, else AppDir + "empty.dat"
extern std::string SettingsFileName;

// The path less its extension; the extension is looked for after the last "/" only.
std::string PathLessExtension(const std::string& path);

struct AppPathOptions {
    std::string executablePath{}; // empty: the running program (/proc/self/exe)
    std::string userDataDir{};    // empty: $XDG_DATA_HOME (or ~/.local/share) + "/" + base name
    std::string shareDir{};       // empty: <prefix>/share/quendra derived from the executable
    int forceWritable = -1;       // tests: 1 / 0 instead of probing the folder
};

// Fills the four globals. Runs once at start-up, before any window exists.
void InitAppPaths(const AppPathOptions& options = {});

std::string ExecutablePath(); // full path of the running program

} // namespace quendra
