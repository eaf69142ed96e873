/*
 * Checks how a player engine is chosen for a stream and how CatalogMapper turns parsed M3U entries
 * into DraftStream records. EngineFor tries the engine given with the playlist first, then a rule
 * for the address's scheme, then defaultEngine. The mapper is built from a PlayerRule and an
 * optional ChannelTables pointer. It takes whole playlists through Add, each with an optional
 * engine, and exposes the kept records through Streams and its counters through Stats. Values
 * written in the playlist win over those the tables give for the tvg-id.
 */
#include "server/CatalogMapping.h"
#include "server/SourceFetcher.h"

#include <gtest/gtest.h>

namespace quendra::server {
namespace {

TEST(PlayerRuleTest, PlaylistThenSchemeThenDefault) {
    PlayerRule rule;
    rule.byScheme["rtsp"] = kEngineReal;
    rule.byScheme["mms"] = kEngineReal;
    struct Case {
        const char* url;
        std::optional<int> source;
        int engine;
    } cases[] = {
        {"http://a/x", std::nullopt, kEngineWindows},
        {"RTSP://a/x", std::nullopt, kEngineReal}, // schemes compare without case
        {"mms://a/x", std::nullopt, kEngineReal},
        {"rtsp://a/x", kEngineWindows, kEngineWindows}, // the playlist's engine wins
        {"http://a/x", kEngineReal, kEngineReal},
    };
    // The url is streamed into each failure message to tell the rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(rule.EngineFor(c.url, c.source), c.engine) << c.url;
    // No rule matches https and the playlist gives no engine, so the result is defaultEngine,
    // which the first row showed starts as kEngineWindows.
    rule.defaultEngine = kEngineReal;
    EXPECT_EQ(rule.EngineFor("https://a/x", std::nullopt), kEngineReal);
}

TEST(CatalogMapperTest, EnrichesRealStreamsFromTheTables) {
    ChannelTables tables = ChannelTables::LoadFolder(QUENDRA_TEST_DATA "/iptv-org");
    CatalogMapper mapper(PlayerRule{}, &tables);
    mapper.Add(ParseM3u(ReadLocalFile(QUENDRA_TEST_DATA "/iptv-org/streams.m3u")), std::nullopt);
    const auto& streams = mapper.Streams();
    // The test folder's streams.m3u yields seven records; find throws on a missing name instead of
    // returning a reference to nothing.
    ASSERT_EQ(streams.size(), 7u);
    auto find = [&](const std::string& name) -> const DraftStream& {
        for (const DraftStream& s : streams)
            if (s.name == name)
                return s;
        throw std::runtime_error("no stream " + name);
    };
    const DraftStream& erste = find("Das Erste (720p)");
    EXPECT_EQ(erste.country, "Germany");
    EXPECT_EQ(erste.language, "German");
    EXPECT_EQ(erste.genre, "General");
    EXPECT_EQ(erste.site, "https://www.daserste.de/");
    EXPECT_EQ(erste.engine, kEngineWindows);
    EXPECT_FALSE(erste.radio);
    const DraftStream& atv = find("ATVSat (1080p) [Not 24/7]");
    EXPECT_EQ(atv.country, "United States");
    EXPECT_EQ(atv.language, "Arabic");
    EXPECT_EQ(atv.genre, "Religious");
    EXPECT_EQ(atv.site, "https://www.atvsat.net/?ui=desktop");
    const DraftStream& rotana = find("Rotana Cinema Egypt (1080p) [Geo-blocked]");
    // The whole address survives, including its long path segment.
    EXPECT_EQ(rotana.url, "https://rotana.hibridcdn.net/rotananet/cinemamasr_net-7Y83PP5adWixDF93/"
                          "playlist.m3u8");
    EXPECT_EQ(rotana.genre, "Movies");
    // The tables give this channel no category (see ChannelTablesTest), so the genre stays empty.
    EXPECT_EQ(find("Shemaroo Bollywood (1080p)").genre, "");
}

TEST(CatalogMapperTest, PlaylistAttributesComeBeforeTheTables) {
    ChannelTables tables = ChannelTables::LoadFolder(QUENDRA_TEST_DATA "/iptv-org");
    CatalogMapper mapper(PlayerRule{}, &tables);
    // The first entry carries its own codes: "fr" and "eng" become names, and of "Shows;News" only
    // the first element is kept.
    mapper.Add(ParseM3u("#EXTINF:-1 tvg-id=\"DasErste.de@SD\" tvg-country=\"fr\" "
                        "tvg-language=\"eng\" group-title=\"Shows;News\",\n"
                        "http://a/1\n"
                        "#EXTINF:-1 tvg-id=\"DasErste.de@SD\" tvg-name=\"Erste\",\nhttp://a/2\n"
                        "#EXTINF:-1 tvg-id=\"Unknown.xx\",\nhttp://a/3\n"),
               std::nullopt);
    const auto& s = mapper.Streams();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].country, "France");
    EXPECT_EQ(s[0].language, "English");
    EXPECT_EQ(s[0].genre, "Shows");
    EXPECT_EQ(s[0].name, "Das Erste"); // no title, no tvg-name: the channel's name
    // tvg-name comes before the channel's name from the tables.
    EXPECT_EQ(s[1].name, "Erste");
    EXPECT_EQ(s[2].name, "http://a/3"); // nothing known: the address
    // An unknown tvg-id finds nothing in the tables, so fields with no playlist value stay empty.
    EXPECT_EQ(s[2].country, "");
}

TEST(CatalogMapperTest, SkipsUnusableAddressesAndKeepsTheFirstOfADuplicate) {
    CatalogMapper mapper(PlayerRule{}, nullptr);
    // Nine bytes longer than kMaxUrlBytes, so the address is refused for its length.
    std::string longUrl = "http://a/" + std::string(kMaxUrlBytes, 'x');
    mapper.Add(ParseM3u("#EXTINF:-1,Relative\nvideos/a.ts\n"
                        "#EXTINF:-1,Too long\n" +
                        longUrl +
                        "\n"
                        "#EXTINF:-1,First\nhttp://a/same\n"
                        "#EXTINF:-1,Second\nhttp://a/same\n"
                        "#EXTINF:-1,Good\nrtmp://a/live\n"),
               kEngineReal);
    ASSERT_EQ(mapper.Streams().size(), 2u);
    EXPECT_EQ(mapper.Streams()[0].name, "First");
    // Good, the second record, carries the engine passed to Add.
    EXPECT_EQ(mapper.Streams()[1].engine, kEngineReal);
    EXPECT_EQ(mapper.Stats().entries, 5);
    EXPECT_EQ(mapper.Stats().rejected, 2);
    EXPECT_EQ(mapper.Stats().duplicates, 1);
}

} // namespace
} // namespace quendra::server
