/*
 * Provides test helpers for catalog files. TempDir gives each object a fresh folder and deletes it
 * with its contents on destruction. CreateCatalogFile builds a catalog through CreateDatabase from
 * an empty template, while DumpCatalog and CountOf reopen the file to read rows back for
 * comparisons.
 */
#include "CatalogFixture.h"

#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace quendra::test {

TempDir::TempDir(const std::string& name) {
    // The counter, together with the process id, keeps two folders of the same name apart. Being
    // atomic, it gives distinct numbers to concurrent constructions.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("quendra-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // A leftover folder with the same name is cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload stops a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void CreateCatalogFile(const std::string& file) {
    // An empty file is an SQLite database without tables, as the template is.
    const std::string templateFile = file + ".template";
    std::ofstream(templateFile).flush();
    // Set before CreateDatabase runs, so that call sees this template file.
    TemplateDatabaseFileName = templateFile;
    std::string errorText;
    if (!CreateDatabase(MakeConnectionString(file), errorText))
        throw std::runtime_error("cannot create the catalog: " + errorText);
}

std::vector<std::string> DumpCatalog(const std::string& file) {
    CatalogConnection db(MakeConnectionString(file));
    std::vector<std::string> rows;
    const char* queries[] = {
        "SELECT 'G', FILTERGROUP_ID, NAME, UPDATE_COUNT, ISACTIVE FROM FILTERGROUPS "
        "ORDER BY FILTERGROUP_ID",
        "SELECT 'I', GROUPITEM_ID, FILTERGROUP_ID, NAME, UPDATE_COUNT, ISACTIVE FROM GROUPITEMS "
        "ORDER BY GROUPITEM_ID",
        "SELECT 'S', STREAM_ID, NAME, SITE, URL, FAVORITE, UPDATE_COUNT, ISACTIVE FROM STREAMS "
        "ORDER BY STREAM_ID",
        "SELECT 'F', STREAM_ID, FILTERGROUP_ID, GROUPITEM_ID FROM FILTERS "
        "ORDER BY STREAM_ID, FILTERGROUP_ID",
    };
    for (const char* sql : queries) {
        auto query = OpenQuery(db, sql, true);
        for (; !query->Eof(); query->Next()) {
            std::string row;
            for (int i = 0; i < query->FieldCount(); ++i)
                row += (i ? "|" : "") +
                       (query->Fields(i).IsNull() ? "<null>" : query->Fields(i).AsString());
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

int CountOf(const std::string& file, const std::string& sql) {
    CatalogConnection db(MakeConnectionString(file));
    return QueryInt(db, sql, -1);
}

} // namespace quendra::test
