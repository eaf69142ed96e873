// Prints timings of the catalog's hot paths on a generated catalog: filling
// it, the channel list's statements, the filter panel's statement, the
// existence test with formatted and with bound numbers, and translation.
// Usage: catalog_bench [streams]   (default 20000)
#include "catalog/DatabaseUtils.h"
#include "catalog/JetSql.h"
#include "foundation/AppPaths.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace quendra;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times one call of work in milliseconds on steady_clock, which system clock changes do not
// affect.
double TimeMs(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return MsSince(start);
}

// Each channel-list condition from ListTimings is appended after this text's trailing space and
// before kOrder.
const std::string kBase = "SELECT S.STREAM_ID, S.NAME, S.SITE, S.URL, S.LASTUSE, S.FAVORITE, "
                          "S.ISACTIVE FROM STREAMS S WHERE S.ISACTIVE = TRUE ";
const std::string kOrder = " ORDER BY S.NAME";
// Lists group 3's active items only when at least one active stream is filed under them, tested by
// nested TOP 1 subqueries.
const std::string kGroupItems =
    "SELECT G.GROUPITEM_ID, NAME FROM GROUPITEMS G WHERE FILTERGROUP_ID = 3 AND ISACTIVE = TRUE "
    "AND ( 1 = ( SELECT TOP 1 1 FROM FILTERS F WHERE F.FILTERGROUP_ID = G.FILTERGROUP_ID AND "
    "F.GROUPITEM_ID = G.GROUPITEM_ID AND ( 1 = ( SELECT TOP 1 1 FROM  STREAMS S WHERE S.STREAM_ID "
    "= F.STREAM_ID AND S.ISACTIVE = TRUE ) ) ) )";

// Creates 5 groups of 200 items each, then the streams, all in one transaction. Item i of group g
// gets the id g*1000+i, so group 3's items run from 3001 to 3200.
void Fill(CatalogConnection& c, int streams) {
    c.Begin();
    for (int g = 1; g <= 5; ++g) {
        c.Exec("INSERT INTO FILTERGROUPS (FILTERGROUP_ID, NAME, UPDATE_COUNT, ISACTIVE) VALUES (?, "
               "?, 1, TRUE)",
               {std::int64_t{g}, "Group " + std::to_string(g)});
        for (int i = 1; i <= 200; ++i)
            c.Exec("INSERT INTO GROUPITEMS (GROUPITEM_ID, FILTERGROUP_ID, NAME, UPDATE_COUNT, "
                   "ISACTIVE) VALUES (?, ?, ?, 1, TRUE)",
                   {std::int64_t{g * 1000 + i}, std::int64_t{g}, "Item " + std::to_string(i)});
    }
    const double now = LocalJulianDayNow();
    for (int s = 1; s <= streams; ++s) {
        // Every tenth stream gets a last use a whole number of days back, from 0 to 59. For
        // example, s=20 gives (20%600)/10 = 2 days.
        const DbValue lastUse = s % 10 == 0 ? DbValue(now - (s % 600) / 10.0) : DbValue();
        c.Exec("INSERT INTO STREAMS (STREAM_ID, NAME, SITE, URL, FAVORITE, LASTUSE, UPDATE_COUNT, "
               "ISACTIVE) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
               {std::int64_t{s}, "Channel " + std::to_string(s * 7919 % streams),
                std::string("http://site/") + std::to_string(s), std::string("mms://stream"),
                std::int64_t{s % 50 == 0}, lastUse, std::int64_t{s % 20 != 7}});
        for (int g = 1; g <= 5; ++g)
            c.Exec("INSERT INTO FILTERS (STREAM_ID, FILTERGROUP_ID, GROUPITEM_ID) VALUES(?, ?, ?)",
                   {std::int64_t{s}, std::int64_t{g}, std::int64_t{g * 1000 + 1 + s % 200}});
    }
    c.Commit();
}

// Steps through every row without keeping it, so the count covers both executing the statement and
// fetching its rows.
int CountRows(CatalogConnection& c, const std::string& sql) {
    int rows = 0;
    for (auto q = OpenQuery(c, sql, true); !q->Eof(); q->Next())
        ++rows;
    return rows;
}

void ListTimings(CatalogConnection& c) {
    // "country item" picks id 3005, the fifth item of group 3 as Fill numbers them.
    const std::pair<const char*, std::string> lists[] = {
        {"all channels", ""},
        {"favorites", " AND S.FAVORITE = TRUE "},
        {"today", " AND ( ( YEAR( Now() ) = YEAR( S.LASTUSE ) ) AND ( MONTH( Now() ) = MONTH( "
                  "S.LASTUSE ) ) AND ( DAY( Now() ) = DAY( S.LASTUSE ) ) ) "},
        {"last week", " AND ( ( Now() - S.LASTUSE ) <= 7 ) "},
        {"country item", " AND ( 1 = ( SELECT TOP 1 1 FROM FILTERS F WHERE F.FILTERGROUP_ID = 3 "
                         "AND F.GROUPITEM_ID = 3005 AND F.STREAM_ID = S.STREAM_ID ) ) "},
    };
    for (const auto& [name, condition] : lists) {
        int rows = 0;
        const double ms = TimeMs([&] { rows = CountRows(c, kBase + condition + kOrder); });
        std::printf("channel list %-13s %6d rows %8.2f ms\n", name, rows, ms);
    }
    int rows = 0;
    const double ms = TimeMs([&] { rows = CountRows(c, kGroupItems); });
    std::printf("filter panel items        %6d rows %8.2f ms\n", rows, ms);
}

void LookupTimings(CatalogConnection& c, int streams) {
    // Runs one existence test per stream, each finding its row, and averages the cost over that
    // many calls.
    const int calls = streams;
    double ms = TimeMs([&] {
        // The id is formatted into the text, so each call carries a different statement; the next
        // loop binds it to one fixed statement instead.
        for (int s = 1; s <= calls; ++s)
            QueryInt(c, "SELECT TOP 1 1 FROM STREAMS WHERE STREAM_ID = " + std::to_string(s), 0);
    });
    std::printf("existence test, number in text  %8.2f us/call\n", ms * 1000 / calls);
    ms = TimeMs([&] {
        for (int s = 1; s <= calls; ++s)
            QueryInt(c, "SELECT TOP 1 1 FROM STREAMS WHERE STREAM_ID = ?", 0, {std::int64_t{s}});
    });
    std::printf("existence test, bound number    %8.2f us/call\n", ms * 1000 / calls);
    ms = TimeMs([&] {
        // Measures translation alone, without executing, averaged over 10000 runs.
        for (int i = 0; i < 10000; ++i)
            TranslateJetSql(kGroupItems);
    });
    std::printf("translation of the filter panel statement %6.2f us\n", ms * 1000 / 10000);
}

// Each UPDATE runs on its own, outside Begin and Commit, for comparison with Fill's single
// transaction. It touches ids 1 to 2000.
void AutocommitTiming(CatalogConnection& c) {
    const int rows = 2000;
    const double ms = TimeMs([&] {
        for (int i = 0; i < rows; ++i)
            c.Exec("UPDATE STREAMS SET UPDATE_COUNT = UPDATE_COUNT + 1 WHERE STREAM_ID = " +
                   std::to_string(i + 1));
    });
    std::printf("update outside a transaction    %8.2f us/row\n", ms * 1000 / rows);
}

} // namespace

int main(int argc, char** argv) {
    const int streams = argc > 1 ? std::atoi(argv[1]) : 20000;
    // A folder named after the process id keeps concurrent runs apart.
    const std::string folder =
        std::filesystem::temp_directory_path() / ("quendra-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/bench.dat";
    // CreateDatabase is given empty.dat beside the executable, located through /proc/self/exe,
    // which exists only on Linux.
    TemplateDatabaseFileName =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/empty.dat";
    std::string error;
    if (!CreateDatabase(MakeConnectionString(file), error)) {
        std::fprintf(stderr, "cannot create the catalog: %s\n", error.c_str());
        return 1;
    }
    {
        CatalogConnection c(MakeConnectionString(file));
        const double fillMs = TimeMs([&] { Fill(c, streams); });
        std::printf("fill %d streams (5 filters each, one transaction) %8.1f ms\n", streams,
                    fillMs);
        ListTimings(c);
        LookupTimings(c, streams);
        AutocommitTiming(c);
    }
    // Removal errors are ignored, so a leftover folder does not change the exit status.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
