/*
 * Loads the channel database's CSV texts into lookup maps. FromTexts parses the three code-to-name
 * tables, then the channels and the feeds, and it throws when a needed column is missing. Lookup
 * resolves a tvg id to its channel, turns the stored codes into display names and picks the feed's
 * or the main feed's language. CountryName and LanguageName normalise the case of a playlist code
 * before looking it up.
 */
#include "server/ChannelTables.h"

#include "foundation/TextRoutines.h"

#include "server/CsvReader.h"
#include "server/SourceFetcher.h"
#include "server/TextClean.h"

#include <stdexcept>

namespace quendra::server {

namespace {

// Column lookup goes by header name, so the column order in a file does not matter.
int RequireColumn(const CsvTable& table, std::string_view file, std::string_view column) {
    int index = table.Column(column);
    if (index < 0)
        throw std::runtime_error(std::string(file) + ": no column \"" + std::string(column) + "\"");
    return index;
}

// emplace keeps the first row for a repeated code; later rows with that code are ignored.
std::unordered_map<std::string, std::string>
CodeToName(std::string_view text, std::string_view file, std::string_view codeColumn) {
    CsvTable table = CsvTable::Parse(text);
    int code = RequireColumn(table, file, codeColumn);
    int name = RequireColumn(table, file, "name");
    std::unordered_map<std::string, std::string> map;
    for (std::size_t r = 0; r < table.RowCount(); ++r)
        map.emplace(table.Cell(r, code), table.Cell(r, name));
    return map;
}

// An unknown code is returned unchanged rather than dropped.
std::string NameOr(const std::unordered_map<std::string, std::string>& map,
                   const std::string& code) {
    auto it = map.find(code);
    return it == map.end() ? code : it->second;
}

} // namespace

ChannelTables ChannelTables::FromTexts(std::string_view channels, std::string_view feeds,
                                       std::string_view countries, std::string_view languages,
                                       std::string_view categories) {
    ChannelTables tables;
    tables.countries_ = CodeToName(countries, "countries.csv", "code");
    tables.languages_ = CodeToName(languages, "languages.csv", "code");
    // Categories are keyed by their id column, unlike the code column of the other two tables.
    tables.categories_ = CodeToName(categories, "categories.csv", "id");

    CsvTable ch = CsvTable::Parse(channels);
    int id = RequireColumn(ch, "channels.csv", "id");
    int name = RequireColumn(ch, "channels.csv", "name");
    int country = RequireColumn(ch, "channels.csv", "country");
    int cats = RequireColumn(ch, "channels.csv", "categories");
    int site = RequireColumn(ch, "channels.csv", "website");
    // Only the first listed category of a channel is kept, and the first row wins for a repeated
    // channel id.
    for (std::size_t r = 0; r < ch.RowCount(); ++r)
        tables.channels_.emplace(ch.Cell(r, id),
                                 Channel{ch.Cell(r, name), ch.Cell(r, country),
                                         FirstListElement(ch.Cell(r, cats)), ch.Cell(r, site)});

    CsvTable fd = CsvTable::Parse(feeds);
    int channel = RequireColumn(fd, "feeds.csv", "channel");
    int feed = RequireColumn(fd, "feeds.csv", "id");
    int isMain = RequireColumn(fd, "feeds.csv", "is_main");
    int langs = RequireColumn(fd, "feeds.csv", "languages");
    for (std::size_t r = 0; r < fd.RowCount(); ++r) {
        std::string language = FirstListElement(fd.Cell(r, langs));
        // Feeds are keyed as "channel@feed", for example "abc@hd"; is_main is compared without
        // regard to case, so "TRUE" also marks the main feed.
        tables.feedLanguage_.emplace(fd.Cell(r, channel) + "@" + fd.Cell(r, feed), language);
        if (AsciiLower(fd.Cell(r, isMain)) == "true")
            tables.mainFeedLanguage_.emplace(fd.Cell(r, channel), language);
    }
    return tables;
}

ChannelTables ChannelTables::LoadFolder(const std::string& folder) {
    // All five files are read into memory before any is parsed.
    auto read = [&](const char* name) { return ReadLocalFile(folder + "/" + name); };
    return FromTexts(read("channels.csv"), read("feeds.csv"), read("countries.csv"),
                     read("languages.csv"), read("categories.csv"));
}

bool ChannelTables::Lookup(std::string_view tvgId, ChannelFacts& facts) const {
    // For "abc@hd", channelId is "abc"; for a bare "abc", find gives npos and substr keeps the
    // whole id.
    std::size_t at = tvgId.find('@');
    std::string channelId(tvgId.substr(0, at));
    auto it = channels_.find(channelId);
    if (it == channels_.end())
        return false;
    const Channel& channel = it->second;
    facts.name = channel.name;
    facts.website = channel.website;
    // An empty code gives an empty name, while an unknown one gives the code itself.
    facts.country = channel.countryCode.empty() ? "" : NameOr(countries_, channel.countryCode);
    facts.category = channel.categoryId.empty() ? "" : NameOr(categories_, channel.categoryId);
    // The stream's own feed first; a bare channel id or an unknown feed falls
    // back to the channel's main feed.
    std::string languageCode;
    // The feed map is consulted only when the id has an '@'; a bare channel id always goes to the
    // main feed, and no language is set when neither map matches.
    if (auto feed = feedLanguage_.find(std::string(tvgId));
        at != std::string_view::npos && feed != feedLanguage_.end())
        languageCode = feed->second;
    else if (auto main = mainFeedLanguage_.find(channelId); main != mainFeedLanguage_.end())
        languageCode = main->second;
    facts.language = languageCode.empty() ? "" : NameOr(languages_, languageCode);
    return true;
}

// Country codes are matched in upper case: "de" is looked up as "DE", but when it misses, the
// caller still gets the original "de".
std::string ChannelTables::CountryName(const std::string& code) const {
    std::string upper = code;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    auto it = countries_.find(upper);
    return it == countries_.end() ? code : it->second;
}

// Language codes are matched in lower case.
std::string ChannelTables::LanguageName(const std::string& code) const {
    auto it = languages_.find(AsciiLower(code));
    return it == languages_.end() ? code : it->second;
}

} // namespace quendra::server
