/*
 * Runs a real catalog server over a small playlist and reads back its six .php scripts through
 * HTTP. Groups, group items and streams each have an ids script answering "id-count" lines and a
 * names script taking an Ids range list; lines end in CRLF. Group items read
 * "id-count-group-name", and each stream line carries filters that pair a group with one item of
 * it. The fixture's Start chooses the base path, and further tests cover refused ranges, a port
 * already taken and parallel clients.
 */
#include "ServerFixture.h"

#include <map>
#include <set>

namespace quendra::server::test {
namespace {

// Three entries: one with country, language and genre; a radio stream on rtsp with no language;
// and a bare entry with only a title.
const char* const kPlaylist = "#EXTM3U\n"
                              "#EXTINF:-1 tvg-country=\"DE\" tvg-language=\"German\" "
                              "group-title=\"News\",News One\n"
                              "http://127.0.0.1/news1.ts\n"
                              "#EXTINF:-1 tvg-country=\"DE\" group-title=\"Music\" "
                              "radio=\"true\",Radio - Two\n"
                              "rtsp://127.0.0.1/radio2\n"
                              "#EXTINF:-1,Bare\n"
                              "http://127.0.0.1/bare.ts\n";

class CatalogServerTest : public ::testing::Test {
protected:
    // Runs before each test, so list.m3u exists when Start reads it.
    void SetUp() override { WriteFile(dir.File("list.m3u"), kPlaylist); }
    // The source gives no engine, so each stream's engine comes from the rtsp rule or the default;
    // the state database sits in the same temporary folder.
    std::unique_ptr<RunningServer> Start(std::string basePath = "/") {
        PlayerRule rule;
        rule.byScheme["rtsp"] = kEngineReal;
        return std::make_unique<RunningServer>(
            std::vector<CatalogSource>{{dir.File("list.m3u"), std::nullopt}}, dir.File("state.db"),
            "", rule, basePath);
    }
    TempDir dir;
};

TEST_F(CatalogServerTest, AnswersTheSixScriptsInTheClientsFormats) {
    auto server = Start("/catalog");
    auto groupIds = server->Get("/catalog/get_groups_ids.php");
    ASSERT_EQ(groupIds.status, 200);
    // Five groups, each listed as id-count.
    EXPECT_EQ(groupIds.body, "1-1\r\n2-1\r\n3-1\r\n4-1\r\n5-1\r\n");
    auto groups = server->Get("/catalog/get_groups_names.php?Ids=1-5");
    EXPECT_EQ(groups.body, "1-1-Player\r\n2-1-Genre\r\n3-1-Country\r\n4-1-Language\r\n"
                           "5-1-Station Type\r\n");

    // Items: "id-count-group-name"; the player items keep the numbers 1 and 2.
    auto itemIds = server->Get("/catalog/get_groupitems_ids.php");
    std::vector<std::string> idLines = Lines(itemIds.body);
    // Asks for every item at once: with N id lines the range is 1-N.
    std::string range = "1-" + std::to_string(idLines.size());
    std::map<int, std::pair<int, std::string>> items; // id -> group, name
    for (const std::string& line :
         Lines(server->Get("/catalog/get_groupitems_names.php?Ids=" + range).body)) {
        int id = 0, count = 0, group = 0;
        int used = 0;
        // %n is not counted in sscanf's result, so 3 means the three numbers were read; used is
        // the offset where the name starts, which keeps names containing '-' whole.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d-%n", &id, &count, &group, &used), 3) << line;
        items[id] = {group, line.substr(static_cast<std::size_t>(used))};
    }
    EXPECT_EQ(items.size(), idLines.size());
    EXPECT_EQ(items[1], std::make_pair(1, std::string("Real")));
    EXPECT_EQ(items[2], std::make_pair(1, std::string("Windows")));
    // Country and language appear as the playlist wrote them, DE and German, and the bare entry
    // adds no genre, country or language item.
    std::set<std::pair<int, std::string>> expected = {{1, "Real"},  {1, "Windows"}, {2, "News"},
                                                      {2, "Music"}, {3, "DE"},      {4, "German"},
                                                      {5, "TV"},    {5, "Radio"}};
    std::set<std::pair<int, std::string>> got;
    for (const auto& [id, item] : items)
        got.insert(item);
    EXPECT_EQ(got, expected);

    // Streams: every line parses as the client parses it, and its filters
    // name items that exist, one per group.
    auto streamIds = server->Get("/catalog/get_streams_ids.php");
    // Three streams, with the radio entry second as in the playlist.
    EXPECT_EQ(streamIds.body, "1-1\r\n2-1\r\n3-1\r\n");
    auto streams = server->Get("/catalog/get_streams_names.php?Ids=1-3");
    std::vector<StreamLine> parsed;
    for (const std::string& line : Lines(streams.body))
        parsed.push_back(ParseStreamLine(line));
    ASSERT_EQ(parsed.size(), 3u);
    for (const StreamLine& s : parsed) {
        ASSERT_TRUE(s.ok);
        std::set<int> groupsSeen;
        for (auto [group, item] : s.filters) {
            // items.at throws when a filter names an item that does not exist, which fails the
            // test.
            EXPECT_EQ(items.at(item).first, group) << s.name;
            EXPECT_TRUE(groupsSeen.insert(group).second) << "two items of one group";
        }
    }
    EXPECT_EQ(parsed[1].name, "Radio - Two");
    EXPECT_EQ(parsed[1].url, "rtsp://127.0.0.1/radio2");
    auto itemOf = [&](const StreamLine& s, int group) {
        for (auto [g, item] : s.filters)
            if (g == group)
                return items.at(item).second;
        return std::string("(none)");
    };
    EXPECT_EQ(itemOf(parsed[0], 1), "Windows");
    EXPECT_EQ(itemOf(parsed[1], 1), "Real"); // by the rtsp scheme rule
    EXPECT_EQ(itemOf(parsed[1], 5), "Radio");
    // The radio entry has no tvg-language, so it has no Language item.
    EXPECT_EQ(itemOf(parsed[1], 4), "(none)");
    // The bare entry has no group-title, so no Genre item, yet it still gets Station Type TV
    // because radio is not set.
    EXPECT_EQ(itemOf(parsed[2], 2), "(none)");
    EXPECT_EQ(itemOf(parsed[2], 5), "TV");
}

TEST_F(CatalogServerTest, AnswersRangesAsAskedAndRefusesWhatItCannotMean) {
    auto server = Start();
    // Request order kept, unknown identifiers skipped, ranges of one.
    auto answer = server->Get("/get_streams_names.php?Ids=3-3,1-1,0-0");
    ASSERT_EQ(answer.status, 200);
    auto lines = Lines(answer.body);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ParseStreamLine(lines[0]).id, 3);
    EXPECT_EQ(ParseStreamLine(lines[1]).id, 1);
    // An empty list is valid and gives an empty body.
    EXPECT_EQ(server->Get("/get_streams_names.php?Ids=").body, "");

    // A stream answer allows as many identifiers as there are streams, three here, with repeats
    // counted; group answers allow five.
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/get_streams_names.php?Ids=1-4", 400}, // 4 identifiers, 3 exist
        {"/get_streams_names.php?Ids=1-1,1-1,1-1,1-1", 400},
        {"/get_streams_names.php?Ids=1-4294967295", 400},
        {"/get_streams_names.php?Ids=1-2;3", 400},
        {"/get_groups_names.php?Ids=1-6", 400},
        {"/get_groups_names.php?Ids=1-5", 200},
        {"/get_streams_ids.php?Ids=1-99999", 200}, // ids scripts take no parameter
        {"/get_streams.php", 404},
        {"/catalog/get_streams_ids.php", 404},
        {"/../get_streams_ids.php", 404},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server->Get(c.path).status, c.status) << c.path;
}

TEST_F(CatalogServerTest, ASecondServerCannotTakeAPortInUse) {
    auto server = Start();
    ServerOptions options;
    // The second server aims at the port the running one holds, so Bind must throw.
    options.port = server->Port();
    CatalogServer second(options, std::make_shared<CatalogSnapshot>());
    EXPECT_THROW(second.Bind(), std::runtime_error);
}

TEST_F(CatalogServerTest, ServesManyClientsAtOnce) {
    auto server = Start();
    std::string expected = server->Get("/get_streams_names.php?Ids=1-3").body;
    // Twelve clients send twenty requests each, 240 in all, and every answer must equal the single
    // request made first.
    std::vector<std::thread> clients;
    // Atomic because every client thread increments it.
    std::atomic<int> failures = 0;
    for (int c = 0; c < 12; ++c)
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", server->Port());
            for (int i = 0; i < 20; ++i) {
                auto r = client.Get("/get_streams_names.php?Ids=1-3");
                if (!r || r->status != 200 || r->body != expected)
                    ++failures;
            }
        });
    // All threads are joined before server and expected leave scope, since the lambdas hold them
    // by reference.
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace quendra::server::test
