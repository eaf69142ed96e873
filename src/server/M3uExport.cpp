/*
 * Implements the export-m3u command. RunExportM3u parses the arguments with ParseExportOptions.
 * ExportM3u then opens the catalog read-only, builds one SELECT with SelectStatement for the
 * chosen list, and writes each matching channel as an #EXTINF line followed by an address line.
 * Output goes to standard output, or to a temporary file that is renamed over the target once
 * complete, and the written and skipped counts are reported on stderr. Exit code 0 means success
 * or help, 2 means bad arguments and 1 means a failure while exporting.
 */
#include "server/M3uExport.h"

#include "server/SqliteHandle.h"
#include "server/TextClean.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace quendra::server {

const char* const kExportHelp =
    R"(Usage: quendra-catalog export-m3u --db FILE [SELECTION] [--output FILE]

Writes the active channels of the catalog FILE as an M3U playlist (to standard
output, or to --output FILE), ordered by name as the channel list shows them.

SELECTION (at most one; default: all active channels):
  --favorites              the channels marked as favorites
  --group ID --item ID     the channels with filter item ID of filter group ID
  --history DAYS           the channels run within the last DAYS days;
                           0 means those run today (calendar date)

Each channel gets an #EXTINF line with its genre (group-title), country
(tvg-country), language (tvg-language) and radio="true" for radio stations, as
far as the catalog knows them. Channels whose address is empty or holds control
characters are left out with a warning.
)";

namespace {

// Succeeds only when the whole text is a decimal int: empty text, trailing characters or a value
// outside int range fail.
bool ParseInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The query of the chosen list. Numbers only are put in by the caller's
// bindings; the conditions are those of the application's channel list.
std::string SelectStatement(const ExportOptions& options) {
    // Builds a correlated subquery giving the name of one item the stream has in filter group
    // group. LIMIT 1 keeps a single value when the stream has several items there, and a stream
    // with none gets NULL.
    auto itemOf = [](int group) {
        return "(SELECT G.NAME FROM FILTERS F JOIN GROUPITEMS G ON G.GROUPITEM_ID = "
               "F.GROUPITEM_ID WHERE F.STREAM_ID = S.STREAM_ID AND F.FILTERGROUP_ID = " +
               std::to_string(group) + " LIMIT 1)";
    };
    // Result columns 2 to 5 are the items of filter groups 2 to 5, which ExportM3u writes as
    // group-title, tvg-country, tvg-language and the radio flag, in that order.
    std::string sql = "SELECT S.NAME, S.URL, " + itemOf(2) + ", " + itemOf(3) + ", " + itemOf(4) +
                      ", " + itemOf(5) + " FROM STREAMS S WHERE S.ISACTIVE = 1";
    switch (options.selection) {
    case ExportOptions::Selection::All:
        break;
    case ExportOptions::Selection::Favorites:
        sql += " AND S.FAVORITE = 1";
        break;
    case ExportOptions::Selection::FilterItem:
        // ?1 and ?2 are numbered placeholders that ExportM3u binds to groupId and itemId.
        sql += " AND EXISTS (SELECT 1 FROM FILTERS F WHERE F.FILTERGROUP_ID = ?1"
               " AND F.GROUPITEM_ID = ?2 AND F.STREAM_ID = S.STREAM_ID)";
        break;
    case ExportOptions::Selection::History:
        // LASTUSE is treated as a Julian day number. With 0 the row's calendar date must equal
        // today's local date. With n the last use must lie at most n days before now, so 7 keeps a
        // channel last run 6.5 days ago but not one run 7.5 days ago.
        sql += options.historyDays == 0 ? " AND date(S.LASTUSE) = date('now', 'localtime')"
                                        : " AND (julianday('now', 'localtime') - S.LASTUSE) <= ?1";
        break;
    }
    return sql + " ORDER BY S.NAME";
}

// An attribute value: no quotes (they would end it) and no control characters.
std::string AttributeValue(const std::string& text) {
    // CleanText takes out the control characters, and a double quote becomes a single quote
    // because the value is written between double quotes.
    std::string value = CleanText(text);
    for (char& c : value)
        if (c == '"')
            c = '\'';
    return value;
}

} // namespace

bool ParseExportOptions(const std::vector<std::string>& args, ExportOptions& options, bool& help,
                        std::string& error) {
    // help is set only by --help or -h, which ends parsing at once, so later arguments go
    // unchecked while earlier bad ones have already failed.
    help = false;
    int selections = 0;
    bool haveGroup = false, haveItem = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Reads the argument after arg as a number of at least minimum and advances i past it. On
        // failure error names the option and the allowed range.
        auto number = [&](int& out, int minimum) {
            if (i + 1 >= args.size() || !ParseInt(args[i + 1], out) || out < minimum) {
                error = arg + " needs a number" + (minimum > 0 ? " above 0" : " (0 or more)");
                return false;
            }
            ++i;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        } else if (arg == "--db" || arg == "--output") {
            if (i + 1 >= args.size()) {
                error = arg + " needs a file name";
                return false;
            }
            (arg == "--db" ? options.databaseFile : options.outputFile) = args[++i];
        } else if (arg == "--favorites") {
            // Each list option counts toward selections, and giving the same one twice also counts
            // twice and is refused below.
            options.selection = ExportOptions::Selection::Favorites;
            ++selections;
        } else if (arg == "--group") {
            if (!number(options.groupId, 1))
                return false;
            haveGroup = true;
        } else if (arg == "--item") {
            if (!number(options.itemId, 1))
                return false;
            haveItem = true;
        } else if (arg == "--history") {
            if (!number(options.historyDays, 0))
                return false;
            options.selection = ExportOptions::Selection::History;
            ++selections;
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    // --group and --item form a selection only together; either one alone is refused rather than
    // ignored.
    if (haveGroup != haveItem) {
        error = "--group and --item go together";
        return false;
    }
    // The filter-item selection is set after the loop, so when another list option is also given,
    // selections exceeds one and the arguments are refused.
    if (haveGroup) {
        options.selection = ExportOptions::Selection::FilterItem;
        ++selections;
    }
    if (selections > 1) {
        error = "choose one of --favorites, --group/--item and --history";
        return false;
    }
    // The database file is checked last, so a missing --db is reported only when everything else
    // parsed.
    if (options.databaseFile.empty()) {
        error = "--db FILE is required";
        return false;
    }
    return true;
}

ExportResult ExportM3u(const ExportOptions& options, std::ostream& out) {
    // A path that is not a regular file is refused with a plain message before SQLite is asked to
    // open it.
    if (!std::filesystem::is_regular_file(options.databaseFile))
        throw std::runtime_error("no catalog file " + options.databaseFile);
    SqliteDb db(options.databaseFile, SqliteDb::Mode::ReadOnly);
    SqliteStatement select(db, SelectStatement(options));
    // Binds only the placeholders the statement holds. The history query for 0 days has none, so
    // nothing is bound in that case.
    if (options.selection == ExportOptions::Selection::FilterItem)
        select.Bind(1, options.groupId).Bind(2, options.itemId);
    else if (options.selection == ExportOptions::Selection::History && options.historyDays > 0)
        select.Bind(1, options.historyDays);

    ExportResult result;
    // Written before the first row, so an empty selection still yields a playlist holding just
    // this line.
    out << "#EXTM3U\n";
    while (select.Step()) {
        std::string name = CleanText(select.Text(0));
        std::string url(Trim(select.Text(1)));
        // A line break in an address would put lines of its own choosing
        // into the playlist.
        if (url.empty() || HasControlCharacter(url)) {
            ++result.skipped;
            std::cerr << "skipped \"" << name << "\": its address cannot be written\n";
            continue;
        }
        // -1 is the M3U duration for a stream of unknown length.
        out << "#EXTINF:-1";
        const char* attributes[] = {"group-title", "tvg-country", "tvg-language"};
        // Columns 2 to 4 map to attributes by index column - 2. A NULL item, or one that is empty
        // after cleaning, writes no attribute.
        for (int column = 2; column <= 4; ++column)
            if (!select.IsNull(column) && !CleanText(select.Text(column)).empty())
                out << ' ' << attributes[column - 2] << "=\"" << AttributeValue(select.Text(column))
                    << '"';
        // Column 5 is the station-type item, and only the exact name Radio adds the flag.
        if (CleanText(select.Text(5)) == "Radio")
            out << " radio=\"true\"";
        out << ',' << name << '\n' << url << '\n';
        ++result.written;
    }
    return result;
}

int RunExportM3u(const std::vector<std::string>& args) {
    ExportOptions options;
    bool help = false;
    std::string error;
    if (!ParseExportOptions(args, options, help, error)) {
        // Bad arguments print the error and the usage to stderr and give exit code 2.
        std::cerr << "quendra-catalog export-m3u: " << error << "\n\n" << kExportHelp;
        return 2;
    }
    if (help) {
        std::cout << kExportHelp;
        return 0;
    }
    try {
        ExportResult result;
        if (options.outputFile.empty()) {
            result = ExportM3u(options, std::cout);
            // The flush makes a write failure show in the stream state before success is reported.
            std::cout.flush();
            if (!std::cout)
                throw std::runtime_error("cannot write to standard output");
        } else {
            // Written beside the target and renamed over it when complete, so
            // a failure never leaves half a playlist.
            std::string temporary = options.outputFile + ".part";
            {
                // Binary mode writes the \n line ends without translation.
                std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
                if (!file)
                    throw std::runtime_error("cannot write " + temporary);
                result = ExportM3u(options, file);
                // Closing here flushes the file, so a failed final write is caught before the
                // rename.
                file.close();
                if (!file)
                    throw std::runtime_error("cannot write " + temporary);
            }
            // Runs only after the inner block has closed the file successfully.
            std::filesystem::rename(temporary, options.outputFile);
        }
        std::cerr << result.written << " channels written";
        if (result.skipped)
            std::cerr << ", " << result.skipped << " skipped";
        std::cerr << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quendra-catalog export-m3u: " << e.what() << "\n";
        // Any failure, including one thrown by the rename, deletes the temporary file and leaves
        // the target as it was.
        if (!options.outputFile.empty())
            std::remove((options.outputFile + ".part").c_str());
        return 1;
    }
}

} // namespace quendra::server
