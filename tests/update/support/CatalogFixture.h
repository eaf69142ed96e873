// Catalog files for the update tests: a fresh catalog made the way the
// program makes it, and a dump of its rows for comparisons.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quendra::test {

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    explicit TempDir(const std::string& name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Creates the catalog file from an empty template and the schema.
void CreateCatalogFile(const std::string& file);

// Every row of the four tables as text, ordered, one string per row.
std::vector<std::string> DumpCatalog(const std::string& file);

// Number of rows of a query's first column, e.g. "SELECT COUNT(*) FROM STREAMS".
int CountOf(const std::string& file, const std::string& sql);

} // namespace quendra::test
