// How playlist entries become catalog rows: the five filter groups, the
// engine rule of the player group, enrichment from the channel tables, and
// the cleaning and limits that keep every record transportable.
#pragma once

#include "server/ChannelTables.h"
#include "server/M3uPlaylist.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quendra::server {

// The well-known filter groups and the two player items; their numbers are
// fixed because the application reads them as such.
enum FilterGroupId : int {
    kPlayerGroup = 1,
    kGenreGroup = 2,
    kCountryGroup = 3,
    kLanguageGroup = 4,
    kStationTypeGroup = 5,
};
constexpr int kGroupCount = 5;
const char* FilterGroupName(int groupId);

enum PlayerEngine : int { kEngineReal = 1, kEngineWindows = 2 };
const char* PlayerItemName(int engine);

// Limits of a stream record. A client fetches up to 2,000 records per request
// and reads at most 5 MiB of an answer, so one line must stay under 2,621
// bytes: 200 (name) + 255 (site) + 2,048 (URL) + filters and numbers fit.
constexpr std::size_t kMaxStreamNameBytes = 200;
constexpr std::size_t kMaxItemNameBytes = 100;
constexpr std::size_t kMaxSiteBytes = 255;
constexpr std::size_t kMaxUrlBytes = 2048;

// Which engine plays a stream: the source's own engine when it has one,
// else the engine given for the URL's scheme, else the default (2).
struct PlayerRule {
    int defaultEngine = kEngineWindows;
    std::map<std::string, int> byScheme; // lower-case scheme -> engine
    int EngineFor(const std::string& url, std::optional<int> sourceEngine) const;
};

struct DraftStream {
    std::string url; // the stream's identity
    std::string name;
    std::string site;
    int engine = kEngineWindows;
    std::string genre, country, language; // empty: no filter in that group
    bool radio = false;
};

struct MappingStats {
    int entries = 0;
    int duplicates = 0; // same address seen before; the first entry wins
    int rejected = 0;   // no usable address
};

class CatalogMapper {
public:
    CatalogMapper(const PlayerRule& rule, const ChannelTables* tables)
        : rule_(rule), tables_(tables) {}

    // Adds the entries of one playlist; sourceEngine is its engine override.
    void Add(const Playlist& playlist, std::optional<int> sourceEngine);
    void Add(const PlaylistEntry& entry, std::optional<int> sourceEngine);
    // Room for about this many more streams (saves regrowing large lists).
    void Reserve(std::size_t more);

    const std::vector<DraftStream>& Streams() const { return streams_; }
    std::vector<DraftStream> TakeStreams() { return std::move(streams_); }
    const MappingStats& Stats() const { return stats_; }

private:
    bool MapEntry(const PlaylistEntry& entry, std::optional<int> sourceEngine, DraftStream& out);

    PlayerRule rule_;
    const ChannelTables* tables_;
    std::vector<DraftStream> streams_;
    std::unordered_set<std::string> seenUrls_;
    MappingStats stats_;
};

// The scheme of an address ("HTTP://x" gives "http"), or empty when it has
// none.
std::string UrlScheme(const std::string& url);

} // namespace quendra::server
