/*
 * Works out where the program's files live and fills the four path globals. InitAppPaths takes the
 * executable path, from /proc/self/exe unless overridden, and derives the folder and the base name
 * from it. When that folder can be written to, the catalog and the settings sit beside the
 * executable. Otherwise they go to a per-user data folder, which is created if missing. The
 * template catalog is looked for in the executable's folder first and then in a share folder. The
 * options exist so tests can override each probe.
 */
#include "foundation/AppPaths.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace quendra {

std::string AppDir;
std::string DatabaseFileName;
std::string TemplateDatabaseFileName;
std::string SettingsFileName;

namespace fs = std::filesystem;

// Example: "/x/app.bin" gives "/x/app". For "/a.b/c" the dot lies before the name, so the path is
// returned unchanged.
std::string PathLessExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return path;
    return path.substr(0, dot);
}

std::string ExecutablePath() {
    std::error_code ec;
    const auto path = fs::read_symlink("/proc/self/exe", ec);
    // Returns an empty string when the link cannot be read.
    return ec ? std::string() : path.string();
}

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // Keeps the trailing "/", and gives "./" for a bare file name.
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return PathLessExtension(slash == std::string::npos ? path : path.substr(slash + 1));
}

bool FolderIsWritable(const std::string& folder) {
    // Needs both write and search permission, since files are created inside the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string DefaultUserDataDir(const std::string& baseName) {
    std::string root;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        root = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        root = std::string(home) + "/.local/share";
    else
        root = "/tmp";
    return root + "/" + baseName;
}

// <prefix>/bin/quendra -> <prefix>/share/quendra
std::string DefaultShareDir(const std::string& appDir, const std::string& baseName) {
    fs::path dir(appDir);
    if (!dir.has_filename())
        dir = dir.parent_path();
    return (dir.parent_path() / "share" / baseName).string();
}

} // namespace

void InitAppPaths(const AppPathOptions& options) {
    const std::string exe =
        options.executablePath.empty() ? ExecutablePath() : options.executablePath;
    const std::string baseName = BaseNameOf(exe);
    AppDir = FolderOf(exe);

    const bool writable =
        options.forceWritable >= 0 ? options.forceWritable == 1 : FolderIsWritable(AppDir);
    if (writable) {
        // The folder is kept in base, so "/opt/q/quendra" gives "/opt/q/quendra.dat".
        const std::string base = PathLessExtension(exe);
        DatabaseFileName = base + ".dat";
        SettingsFileName = base + ".ini";
        TemplateDatabaseFileName = AppDir + "empty.dat";
        return;
    }

    const std::string dataDir =
        options.userDataDir.empty() ? DefaultUserDataDir(baseName) : options.userDataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec); // a failure surfaces where the files are used
    DatabaseFileName = dataDir + "/" + baseName + ".dat";
    SettingsFileName = dataDir + "/" + baseName + ".ini";

    const std::string shareDir =
        options.shareDir.empty() ? DefaultShareDir(AppDir, baseName) : options.shareDir;
    // The share folder is used only when it has the template and the executable's folder does not.
    // Otherwise the path stays beside the executable, even if no file is there.
    TemplateDatabaseFileName = AppDir + "empty.dat";
    if (!fs::exists(TemplateDatabaseFileName, ec) && fs::exists(shareDir + "/empty.dat", ec))
        TemplateDatabaseFileName = shareDir + "/empty.dat";
}

} // namespace quendra
