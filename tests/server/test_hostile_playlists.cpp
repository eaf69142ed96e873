/*
 * Feeds the server one playlist of awkward input: quotes and SQL-like text, control bytes, a
 * 100000-byte title, a 5000-byte address, two same-named entries, printf-like text, a control byte
 * inside an address and a zero byte mid-file. It then reads every stream line and genre item back.
 * Each stream line must still parse, hold no stray separator or zero byte and fit the size budget.
 * Titles come back cleaned and cut, genres keep only their first list element, and the two
 * unusable addresses are rejected.
 */
#include "ServerFixture.h"

#include <algorithm>
#include <set>

namespace quendra::server::test {
namespace {

TEST(HostilePlaylists, EveryRecordStaysTransportableAndDuplicatesStayDistinct) {
    TempDir dir;
    const std::string longTitle(100000, 'T');
    const std::string longUrl = "http://127.0.0.1/" + std::string(5000, 'u');
    std::string playlist = "#EXTM3U\n"
                           "#EXTINF:-1 tvg-id=\"\" group-title=\"A;B\",Say \"Hi\"; DROP TABLE "
                           "STREAMS;--\nhttp://127.0.0.1/q?a=1&b=\"2\";c\n"
                           "#EXTINF:-1 group-title=\"Bad\x01Genre\",Byte\x01One\tTab\n"
                           "http://127.0.0.1/one\n"
                           "#EXTINF:-1," +
                           longTitle +
                           "\nhttp://127.0.0.1/long\n"
                           "#EXTINF:-1,Long address\n" +
                           longUrl +
                           "\n"
                           "#EXTINF:-1 tvg-id=\"\",Same\nhttp://127.0.0.1/same1\n"
                           "#EXTINF:-1 tvg-id=\"\",Same\nhttp://127.0.0.1/same2\n"
                           "#EXTINF:-1 group-title=\"-;-\",%s %d -;- \nhttp://127.0.0.1/fmt\n"
                           "#EXTINF:-1,Control in address\nhttp://127.0.0.1/x\x01y\n";
    // push_back adds a zero byte, which a string literal would end at; the entry after it must
    // still be read.
    playlist.push_back('\0');
    playlist += "#EXTINF:-1,After a zero byte\nhttp://127.0.0.1/zero\n";
    WriteFile(dir.File("hostile.m3u"), playlist);
    RunningServer server({{dir.File("hostile.m3u"), std::nullopt}}, dir.File("state.db"),
                         QUENDRA_TEST_DATA "/iptv-org");

    auto ids = Lines(server.Get("/get_streams_ids.php").body);
    auto names = server.FetchAll("streams");
    ASSERT_EQ(names.size(), ids.size());
    std::set<std::string> got;
    std::set<int> idsOfSame;
    for (const std::string& line : names) {
        // 5 MiB is 5,242,880 bytes, and split over 2,000 records that leaves 2,621.44 bytes each,
        // hence the bound.
        EXPECT_LT(line.size(), 2621u) << "a record must fit 2,000 to a 5 MiB answer";
        StreamLine s = ParseStreamLine(line);
        ASSERT_TRUE(s.ok) << line.substr(0, 200);
        // The \x01 bytes in the playlist's title and genre must be cleaned away, leaving exactly
        // two in each line.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\x01'), 2);
        EXPECT_EQ(line.find('\0'), std::string::npos);
        // Names over 50 bytes are compared by length: the 100000-byte title comes back cut to 200.
        got.insert(s.name.size() > 50 ? "long:" + std::to_string(s.name.size()) : s.name);
        if (s.name == "Same")
            idsOfSame.insert(s.id);
    }
    // The long address and the address with a control byte are absent, and the printf-like title
    // loses its trailing space.
    std::set<std::string> expected = {"Say \"Hi\"; DROP TABLE STREAMS;--",
                                      "Byte One Tab",
                                      "long:200",
                                      "Same",
                                      "%s %d -;-",
                                      "After a zero byte"};
    EXPECT_EQ(got, expected);
    // Same-named entries with different addresses remain two records.
    EXPECT_EQ(idsOfSame.size(), 2u);

    std::set<std::string> genres;
    for (const std::string& line : server.FetchAll("groupitems")) {
        int id = 0, count = 0, group = 0, used = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d-%n", &id, &count, &group, &used), 3);
        // Group 2 is Genre.
        if (group == 2)
            genres.insert(line.substr(static_cast<std::size_t>(used)));
    }
    EXPECT_EQ(genres, (std::set<std::string>{"A", "Bad Genre", "-"}));
    // The two rejected entries are the 5000-byte address and the address holding \x01.
    EXPECT_EQ(server.Report().mapping.rejected, 2);
}

} // namespace
} // namespace quendra::server::test
