#include "CatalogTuning.h"

#include "catalog/DatabaseUtils.h"

#include <sqlite3.h>

namespace quendra {

void TuneForBrowsing(CatalogConnection& connection) {
    // A failing setting only costs speed; the statements work without it.
    sqlite3_exec(connection.Handle(),
                 "PRAGMA cache_size = -32768; PRAGMA temp_store = MEMORY; "
                 "PRAGMA mmap_size = 268435456;",
                 nullptr, nullptr, nullptr);
}

} // namespace quendra
