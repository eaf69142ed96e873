/*
 * Tests the text-level pieces beneath the catalog: the M3U parser, the text cleaners and the
 * channel tables. ParseM3u turns playlist text into PlaylistEntry values with tag attributes,
 * title, address and VLC options. CleanText, CutUtf8 and FirstListElement shape strings for the
 * protocol. ChannelTables loads the CSV tables from a folder or from texts and looks channels up
 * by tvg-id, using the same test data the catalog mapping tests use.
 */
#include "server/ChannelTables.h"
#include "server/M3uPlaylist.h"
#include "server/SourceFetcher.h"
#include "server/TextClean.h"

#include <gtest/gtest.h>

namespace quendra::server {
namespace {

TEST(PlaylistParsing, ReadsAttributesTitleAndKeepsOptionsOutOfTheAddress) {
    // A byte order mark, CRLF line ends and a header attribute come first; the quoted tvg-name
    // holds a comma that must not end the attributes, and the title after the first unquoted comma
    // keeps its own comma.
    Playlist p = ParseM3u(
        "\xEF\xBB\xBF#EXTM3U x-tvg-url=\"http://guide\"\r\n"
        "#EXTINF:-1 tvg-id=\"A.de@SD\" tvg-name=\"A, the first\" tvg-logo=\"http://l/a.png\" "
        "tvg-country=\"DE;AT\" tvg-language=\"German\" group-title=\"News\" radio=\"TRUE\","
        "A Channel, with comma\r\n"
        "#EXTVLCOPT:http-referrer=https://a.example/\r\n"
        "#EXTVLCOPT:http-user-agent=Agent 1.0\r\n"
        "https://a.example/live.m3u8\r\n");
    ASSERT_EQ(p.entries.size(), 1u);
    const PlaylistEntry& e = p.entries[0];
    EXPECT_EQ(e.tvgId, "A.de@SD");
    EXPECT_EQ(e.tvgName, "A, the first");
    EXPECT_EQ(e.tvgLogo, "http://l/a.png");
    EXPECT_EQ(e.tvgCountry, "DE;AT");
    EXPECT_EQ(e.tvgLanguage, "German");
    EXPECT_EQ(e.groupTitle, "News");
    EXPECT_TRUE(e.radio);
    EXPECT_EQ(e.title, "A Channel, with comma");
    EXPECT_EQ(e.url, "https://a.example/live.m3u8");
    // #EXTVLCOPT lines are kept in order as options, and the address line after them still becomes
    // the url.
    EXPECT_EQ(e.vlcOptions, (std::vector<std::string>{"http-referrer=https://a.example/",
                                                      "http-user-agent=Agent 1.0"}));
}

TEST(PlaylistParsing, CopesWithLineEndsBareAddressesAndBrokenAttributes) {
    // Lone CR line ends, a bare address without #EXTINF, #EXTGRP, an
    // unquoted attribute and an unclosed quote that swallows the title.
    Playlist p = ParseM3u("#EXTM3U\r#EXTINF:0 radio=true group-title=Music,Radio One\r"
                          "#EXTGRP:Ignored because group-title is set\r"
                          "http://r.example/one\r"
                          "http://r.example/bare\n\n"
                          "#EXTGRP:Talk\n#EXTINF:-1 tvg-id=\"broken,Title\nhttp://r.example/b\n"
                          "#EXTINF:-1,Orphan without address\n");
    // The orphan #EXTINF at the end has no address, so only three entries come out.
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_TRUE(p.entries[0].radio);
    EXPECT_EQ(p.entries[0].groupTitle, "Music");
    EXPECT_EQ(p.entries[0].title, "Radio One");
    EXPECT_EQ(p.entries[1].url, "http://r.example/bare");
    // A bare address becomes an entry with no title.
    EXPECT_EQ(p.entries[1].title, "");
    // The unclosed quote runs to the line end and takes the comma with it, so tvgId holds the rest
    // and the title is empty; the #EXTGRP before the tag supplies the group.
    EXPECT_EQ(p.entries[2].tvgId, "broken,Title");
    EXPECT_EQ(p.entries[2].title, "");
    EXPECT_EQ(p.entries[2].groupTitle, "Talk");
    EXPECT_FALSE(p.entries[2].radio);
}

TEST(TextCleaning, RemovesWhatTheProtocolCannotCarry) {
    // Control bytes, CR, LF and tab become spaces, a run of them collapses to one, and both ends
    // are trimmed.
    EXPECT_EQ(CleanText("  A\x01"
                        "B\r\nC\tD  "),
              "A B C D");
    // A std::string built with a length keeps the zero byte that a plain literal would end at.
    EXPECT_EQ(CleanText(std::string("x\0y", 3)), "x y");
    // Cutting never splits a UTF-8 sequence: "Ü" is two bytes.
    EXPECT_EQ(CutUtf8("AB\xC3\x9C", 3), "AB");
    EXPECT_EQ(CutUtf8("AB\xC3\x9C", 4), "AB\xC3\x9C");
    // Blank elements are skipped, and both ';' and ',' separate elements.
    EXPECT_EQ(FirstListElement(" ; US;CA"), "US");
    EXPECT_EQ(FirstListElement("English,French"), "English");
}

TEST(ChannelTablesTest, ReadsTheUpstreamTablesAndLooksUpByTvgId) {
    ChannelTables tables = ChannelTables::LoadFolder(QUENDRA_TEST_DATA "/iptv-org");
    ChannelFacts f;
    // France24.fr@Arabic names a channel and a feed, and the feed's own language is used.
    ASSERT_TRUE(tables.Lookup("France24.fr@Arabic", f));
    EXPECT_EQ(f.country, "France");
    EXPECT_EQ(f.language, "Arabic"); // the feed's language, not the main feed's French
    EXPECT_EQ(f.category, "News");
    EXPECT_EQ(f.website, "https://www.france24.com/");
    ASSERT_TRUE(tables.Lookup("1Plus1International.ua", f)); // bare channel id: main feed
    EXPECT_EQ(f.language, "Ukrainian");
    ASSERT_TRUE(tables.Lookup("ShemarooBollywood.us@HD", f)); // feed unknown: main feed
    EXPECT_EQ(f.language, "English");
    EXPECT_EQ(f.category, "");
    EXPECT_FALSE(tables.Lookup("france24.fr@Arabic", f)); // ids are case-sensitive
    EXPECT_FALSE(tables.Lookup("", f));
    // Country codes match without regard to case; an unknown code comes back unchanged.
    EXPECT_EQ(tables.CountryName("de"), "Germany");
    EXPECT_EQ(tables.CountryName("XX"), "XX");
    EXPECT_EQ(tables.LanguageName("ENG"), "English");
}

TEST(ChannelTablesTest, AMissingTableOrColumnIsNamed) {
    EXPECT_THROW(ChannelTables::LoadFolder("/nonexistent-folder"), std::runtime_error);
    try {
        // Only the first of five texts is given, and the error must name the table, countries.csv.
        ChannelTables::FromTexts("id,name\r\nA,B\r\n", "", "", "", "");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("countries.csv"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace quendra::server
