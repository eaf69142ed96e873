/*
 * Checks, through the fixture's RunningServer, that a server fed by a playlist keeps stream and
 * group item identifiers stable across refreshes and across restarts on one state file. It also
 * checks that a row's update count rises only when the row's content changes, and that a failed
 * refresh keeps the served catalog. Write replaces the playlist, Start opens list.m3u and state.db
 * in the test's folder, and Fetch reads a table back the way a client does.
 */
#include "ServerFixture.h"

#include <map>

namespace quendra::server::test {
namespace {

// Builds one entry as an EXTINF line with duration -1 and a tvg-country attribute, followed by the
// address on its own line.
std::string Entry(const std::string& name, const std::string& country, const std::string& url) {
    return "#EXTINF:-1 tvg-country=\"" + country + "\"," + name + "\n" + url + "\n";
}

// Holds one names line split at its first two dashes. For example, "7-1-3-IT" gives identifier 7,
// count 1 and text "3-IT".
struct Row {
    int count = 0;
    std::string text; // the rest of the names line
};

// Identifier -> row, of every listed row of a table, as a client would fetch it.
std::map<int, Row> Fetch(RunningServer& server, const std::string& table) {
    std::map<int, Row> rows;
    // The ids list is fetched only to compare its length with the parsed rows, so a row listed on
    // one side but not the other fails below.
    auto ids = Lines(server.Get("/get_" + table + "_ids.php").body);
    for (const std::string& line : server.FetchAll(table)) {
        std::size_t d1 = line.find('-'), d2 = line.find('-', d1 + 1);
        rows[std::stoi(line.substr(0, d1))] = {std::stoi(line.substr(d1 + 1, d2 - d1 - 1)),
                                               line.substr(d2 + 1)};
    }
    // Equal sizes also catch a repeated identifier, because a later line overwrites the earlier
    // map entry.
    EXPECT_EQ(rows.size(), ids.size());
    return rows;
}

// Searches in ascending identifier order for an exact text match, and returns 0 when none matches.
int IdOfItem(const std::map<int, Row>& items, const std::string& text) {
    for (const auto& [id, row] : items)
        if (row.text == text)
            return id;
    return 0;
}

// Each test has its own folder, and Start always opens the same two files in it, so a server
// started after reset sees what the previous one left.
class StableIdentityTest : public ::testing::Test {
protected:
    void Write(const std::string& text) { WriteFile(dir.File("list.m3u"), "#EXTM3U\n" + text); }
    std::unique_ptr<RunningServer> Start() {
        return std::make_unique<RunningServer>(
            std::vector<CatalogSource>{{dir.File("list.m3u"), std::nullopt}}, dir.File("state.db"));
    }
    TempDir dir;
};

TEST_F(StableIdentityTest, IdentifiersSurviveRefreshesAndRestartsAndCountsRiseOnChange) {
    const std::string a = "http://127.0.0.1/a", b = "http://127.0.0.1/b", c = "http://127.0.0.1/c",
                      d = "http://127.0.0.1/d";
    Write(Entry("Alpha", "DE", a) + Entry("Beta", "FR", b) + Entry("Gamma", "IT", c));
    auto server = Start();
    // The checks below address Alpha, Beta and Gamma as 1 to 3 and the new Delta as 4, so
    // identifiers are expected in playlist order and are never reused.
    auto streams = Fetch(*server, "streams");
    auto items = Fetch(*server, "groupitems");
    ASSERT_EQ(streams.size(), 3u);
    for (const auto& [id, row] : streams)
        EXPECT_EQ(row.count, 1);
    // Group item text is group-name, so "3-IT" is item IT of group 3.
    const int italy = IdOfItem(items, "3-IT");
    ASSERT_NE(italy, 0);

    // Alpha renamed, Gamma gone (and with it the only Italian stream), Delta new.
    Write(Entry("Alpha New", "DE", a) + Entry("Beta", "FR", b) + Entry("Delta", "DE", d));
    server->Refresh();
    auto after = Fetch(*server, "streams");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after.count(3), 0u) << "withdrawn stream still listed";
    // Alpha keeps identifier 1 under the same address with a new name, so its count moves from 1
    // to 2.
    EXPECT_EQ(after[1].count, 2);
    EXPECT_NE(after[1].text.find("Alpha New\x01"), std::string::npos);
    EXPECT_EQ(after[2].count, 1);
    EXPECT_EQ(after[2].text, streams[2].text);
    EXPECT_NE(after[4].text.find("Delta\x01"), std::string::npos);
    // Gamma carried the only Italian stream, so the item goes out with it.
    EXPECT_EQ(Fetch(*server, "groupitems").count(italy), 0u);

    // A restart on the same state file, with Gamma back and Beta moved to
    // another country: old identifiers, higher counts.
    server.reset();
    Write(Entry("Alpha New", "DE", a) + Entry("Beta", "DE", b) + Entry("Delta", "DE", d) +
          Entry("Gamma", "IT", c));
    server = Start();
    auto back = Fetch(*server, "streams");
    ASSERT_EQ(back.size(), 4u);
    // Alpha stays at 2, Beta rises from 1 to 2 for its new country, Gamma rises from 1 to 2 on its
    // return, and Delta stays at 1.
    EXPECT_EQ(back[1].count, 2) << "unchanged since the last refresh";
    EXPECT_EQ(back[2].count, 2) << "country changed";
    EXPECT_EQ(back[3].count, 2) << "returned";
    EXPECT_EQ(back[3].text, streams[3].text);
    EXPECT_EQ(back[4].count, 1);
    auto itemsBack = Fetch(*server, "groupitems");
    EXPECT_EQ(IdOfItem(itemsBack, "3-IT"), italy);
    EXPECT_EQ(itemsBack[italy].count, 2);

    // The same playlist once more changes no count at all.
    server->Refresh();
    for (const auto& [id, row] : Fetch(*server, "streams"))
        EXPECT_EQ(row.count, back[id].count) << id;
    EXPECT_EQ(server->Report().streams.changed + server->Report().streams.added, 0);
}

// Deleting the playlist makes Refresh throw, yet one stream is still served.
TEST_F(StableIdentityTest, AnUnreadableSourceKeepsTheServedCatalog) {
    Write(Entry("Alpha", "DE", "http://127.0.0.1/a"));
    auto server = Start();
    std::filesystem::remove(dir.File("list.m3u"));
    EXPECT_THROW(server->Refresh(), std::runtime_error);
    EXPECT_EQ(Fetch(*server, "streams").size(), 1u);
}

} // namespace
} // namespace quendra::server::test
