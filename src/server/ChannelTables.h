// The open channel database's tables (channels, feeds, countries, languages,
// categories as CSV files in one folder), reduced to what enriches a stream:
// its channel's country, languages, category and web site.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace quendra::server {

struct ChannelFacts {
    std::string name;
    std::string country;  // display name, e.g. "Germany"
    std::string language; // display name of the feed's first language
    std::string category; // display name of the channel's first category
    std::string website;
};

class ChannelTables {
public:
    // Reads the five tables from folder; throws std::runtime_error naming the
    // file when one is missing or lacks a needed column.
    static ChannelTables LoadFolder(const std::string& folder);
    // The same from texts already in memory (tests, other sources).
    static ChannelTables FromTexts(std::string_view channels, std::string_view feeds,
                                   std::string_view countries, std::string_view languages,
                                   std::string_view categories);

    bool Empty() const { return channels_.empty(); }

    // tvgId is "channel@feed" or a bare "channel"; ids are case-sensitive.
    // Returns false when the channel is unknown.
    bool Lookup(std::string_view tvgId, ChannelFacts& facts) const;

    // Names for codes written in playlists ("DE", "deu"); the code itself
    // when unknown.
    std::string CountryName(const std::string& code) const;
    std::string LanguageName(const std::string& code) const;

private:
    struct Channel {
        std::string name, countryCode, categoryId, website;
    };
    std::unordered_map<std::string, Channel> channels_;
    std::unordered_map<std::string, std::string> feedLanguage_;     // "channel@feed" -> code
    std::unordered_map<std::string, std::string> mainFeedLanguage_; // channel -> code
    std::unordered_map<std::string, std::string> countries_, languages_, categories_;
};

} // namespace quendra::server
