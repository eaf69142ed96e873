/*
 * Turns playlist entries into draft catalog rows. CatalogMapper::Add passes each entry through
 * MapEntry, which rejects unusable addresses and fills name, site, filters and engine from the
 * entry first and the channel tables second. Accepted rows are then kept unique by URL, the first
 * one keeping its place. PlayerRule::EngineFor chooses the engine through UrlScheme, and stats_
 * counts every entry and how many were rejected or were duplicates.
 */
#include "server/CatalogMapping.h"

#include "foundation/TextRoutines.h"

#include "server/TextClean.h"

namespace quendra::server {

// Any identifier outside the five groups gets an empty name.
const char* FilterGroupName(int groupId) {
    switch (groupId) {
    case kPlayerGroup:
        return "Player";
    case kGenreGroup:
        return "Genre";
    case kCountryGroup:
        return "Country";
    case kLanguageGroup:
        return "Language";
    case kStationTypeGroup:
        return "Station Type";
    default:
        return "";
    }
}

// Every engine value other than kEngineReal is named "Windows".
const char* PlayerItemName(int engine) {
    return engine == kEngineReal ? "Real" : "Windows";
}

std::string UrlScheme(const std::string& url) {
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    for (std::size_t i = 0; i < colon; ++i) {
        char c = url[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return {};
    }
    return AsciiLower(url.substr(0, colon));
}

int PlayerRule::EngineFor(const std::string& url, std::optional<int> sourceEngine) const {
    if (sourceEngine)
        return *sourceEngine;
    auto it = byScheme.find(UrlScheme(url));
    return it != byScheme.end() ? it->second : defaultEngine;
}

void CatalogMapper::Add(const Playlist& playlist, std::optional<int> sourceEngine) {
    for (const PlaylistEntry& entry : playlist.entries)
        Add(entry, sourceEngine);
}

// Sized from the current count so that repeated calls add up.
void CatalogMapper::Reserve(std::size_t more) {
    streams_.reserve(streams_.size() + more);
    seenUrls_.reserve(streams_.size() + more);
}

// A rejected entry is never checked for duplicates, and a duplicate is judged by the trimmed URL
// that MapEntry produced.
void CatalogMapper::Add(const PlaylistEntry& entry, std::optional<int> sourceEngine) {
    ++stats_.entries;
    DraftStream stream;
    if (!MapEntry(entry, sourceEngine, stream)) {
        ++stats_.rejected;
        return;
    }
    if (!seenUrls_.insert(stream.url).second) {
        ++stats_.duplicates;
        return;
    }
    streams_.push_back(std::move(stream));
}

bool CatalogMapper::MapEntry(const PlaylistEntry& entry, std::optional<int> sourceEngine,
                             DraftStream& out) {
    // An address with control characters or without a scheme (a relative
    // path) means nothing to a client; one too long would not fit a record.
    std::string url(Trim(entry.url));
    if (url.empty() || url.size() > kMaxUrlBytes || HasControlCharacter(url) ||
        UrlScheme(url).empty())
        return false;

    ChannelFacts facts;
    // Without tables or a tvg id, nothing can be enriched and every fallback below stays on the
    // playlist's own text.
    bool known = tables_ && !entry.tvgId.empty() && tables_->Lookup(entry.tvgId, facts);

    // The name falls back from title to tvg name, then to the channel's name, and finally to the
    // address itself, so it is never left empty.
    std::string name = CleanName(entry.title, kMaxStreamNameBytes);
    if (name.empty())
        name = CleanName(entry.tvgName, kMaxStreamNameBytes);
    if (name.empty() && known)
        name = CleanName(facts.name, kMaxStreamNameBytes);
    if (name.empty())
        name = CleanName(url, kMaxStreamNameBytes);

    // A cut web address would be a wrong one: a site too long is left out.
    std::string site = known ? CleanText(facts.website) : std::string();
    if (site.size() > kMaxSiteBytes)
        site.clear();

    // What the playlist says comes first; the tables fill what it leaves out.
    std::string country = FirstListElement(entry.tvgCountry);
    // CountryName and LanguageName return the code itself when it is unknown, so an unmatched
    // playlist code is kept as written rather than replaced from the tables.
    if (!country.empty() && tables_)
        country = tables_->CountryName(country);
    if (country.empty() && known)
        country = facts.country;
    std::string language = FirstListElement(entry.tvgLanguage);
    if (!language.empty() && tables_)
        language = tables_->LanguageName(language);
    if (language.empty() && known)
        language = facts.language;
    // Genres are never translated; only the tables' category name is used when the playlist gives
    // none.
    std::string genre = FirstListElement(entry.groupTitle);
    if (genre.empty() && known)
        genre = facts.category;

    out.url = std::move(url);
    out.name = std::move(name);
    out.site = std::move(site);
    // out is written only here, so a rejected entry leaves it untouched.
    out.engine = rule_.EngineFor(out.url, sourceEngine);
    out.genre = CleanName(genre, kMaxItemNameBytes);
    out.country = CleanName(country, kMaxItemNameBytes);
    out.language = CleanName(language, kMaxItemNameBytes);
    out.radio = entry.radio;
    return true;
}

} // namespace quendra::server
