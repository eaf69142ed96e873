// The real client against the real server: "quendra-catalog serve" and
// "quendra-catalog update" started as processes over 127.0.0.1, the catalog
// file read back afterwards.
#include "ChildProcess.h"
#include "server/M3uPlaylist.h"
#include "server/SqliteHandle.h"

#include <map>
#include <set>

namespace quendra::server::test {
namespace {

// The tool path is fixed at build time, and each child process below runs it.
const std::string kTool = QUENDRA_CATALOG_TOOL;

// One STREAMS row of the client's file together with its filters, keyed by filter group.
struct StoredStream {
    int id = 0, count = 0;
    bool active = false;
    std::string name, site;
    std::map<int, std::string> items; // filter group -> item name
};

// StartServer must run first: Update uses the address it stores in url, and Refresh signals the
// server process it stores.
class ClientEndToEnd : public ::testing::Test {
protected:
    void StartServer(std::vector<std::string> args) {
        // Port 0 lets the system pick a free port, and the chosen address is then read back from
        // the server's error output.
        std::vector<std::string> all = {kTool,         "serve",   "--listen",
                                        "127.0.0.1:0", "--state", dir.File("state.db")};
        all.insert(all.end(), args.begin(), args.end());
        server = std::make_unique<ChildProcess>(all, dir.File("serve.out"), dir.File("serve.err"));
        ASSERT_TRUE(server->WaitForOutput("listening on http://127.0.0.1:"))
            << server->ErrorOutput();
        std::string err = server->ErrorOutput();
        std::size_t at = err.find("listening on ") + 13;
        url = err.substr(at, err.find('\n', at) - at);
    }
    void Refresh() {
        std::string err = server->ErrorOutput();
        // Earlier "catalog refreshed" lines are counted so the wait below asks for one more than
        // before, not for a line that is already there.
        int done = 0;
        for (std::size_t at = err.find("catalog refreshed"); at != std::string::npos;
             at = err.find("catalog refreshed", at + 1))
            ++done;
        // SIGHUP triggers the refresh whose log line is awaited next.
        server->Signal(SIGHUP);
        ASSERT_TRUE(server->WaitForOutput("catalog refreshed", done + 1)) << server->ErrorOutput();
    }
    int Update() {
        // Every run uses the same cat.dat, so each update works on the catalog the previous one
        // left.
        ChildProcess update({kTool, "update", "--db", dir.File("cat.dat"), "--server", url},
                            dir.File("update.out"), dir.File("update.err"));
        int rc = update.Wait();
        // On failure both client outputs are printed, and the code is also returned so callers can
        // assert on it.
        EXPECT_EQ(rc, 0) << ReadFile(dir.File("update.out")) << update.ErrorOutput();
        return rc;
    }
    // Every stream of the catalog file by its address.
    std::map<std::string, StoredStream> Catalog() {
        std::map<std::string, StoredStream> streams;
        // The file is read directly and read-only, so the checks see exactly what the client
        // stored.
        SqliteDb db(dir.File("cat.dat"), SqliteDb::Mode::ReadOnly);
        SqliteStatement s(db, "SELECT STREAM_ID, UPDATE_COUNT, ISACTIVE, NAME, SITE, URL"
                              " FROM STREAMS");
        // The filter query is prepared once and rebound for each stream. Reset after each inner
        // loop lets the next Bind and Step start over.
        SqliteStatement f(db, "SELECT F.FILTERGROUP_ID, G.NAME FROM FILTERS F JOIN GROUPITEMS G"
                              " ON G.GROUPITEM_ID = F.GROUPITEM_ID WHERE F.STREAM_ID = ?");
        while (s.Step()) {
            // Columns follow the SELECT order: id, count, active flag, name and site. Column 5,
            // the address, becomes the map key.
            StoredStream row{static_cast<int>(s.Int(0)),
                             static_cast<int>(s.Int(1)),
                             s.Int(2) != 0,
                             s.Text(3),
                             s.Text(4),
                             {}};
            f.Bind(1, row.id);
            while (f.Step())
                row.items[static_cast<int>(f.Int(0))] = f.Text(1);
            f.Reset();
            streams[s.Text(5)] = row;
        }
        return streams;
    }
    void WritePlaylist(const std::string& text) { WriteFile(dir.File("list.m3u"), text); }

    TempDir dir;
    std::unique_ptr<ChildProcess> server;
    std::string url;
};

// Attributes go in exactly as written, so an empty string yields "#EXTINF:-1 ," followed by the
// name.
std::string Entry(const std::string& attributes, const std::string& name, const std::string& u) {
    return "#EXTINF:-1 " + attributes + "," + name + "\n" + u + "\n";
}

// One catalog passes through three playlist states: all three streams, Gamma removed, then Gamma
// back. After each state the client updates cat.dat and the stored rows are compared.
TEST_F(ClientEndToEnd, RenameRemovalAndReturnReachTheClient) {
    const std::string a = "http://127.0.0.1:9/a.ts", b = "rtsp://127.0.0.1:9/b",
                      c = "http://127.0.0.1:9/c.ts";
    const std::string entryC = Entry("tvg-country=\"IT\" radio=\"true\"", "Gamma", c);
    WritePlaylist("#EXTM3U\n" + Entry("tvg-country=\"DE\" group-title=\"News\"", "Alpha", a) +
                  Entry("tvg-language=\"French\"", "Beta", b) + entryC);
    // With this option the checks expect group 1 to read "Windows" for the http addresses and
    // "Real" for the rtsp one.
    StartServer({"--player", "rtsp=1", dir.File("list.m3u")});
    ASSERT_EQ(Update(), 0);
    auto first = Catalog();
    ASSERT_EQ(first.size(), 3u);
    // The group numbers as these checks use them are 1 player, 2 group-title, 3 country, 4
    // language and 5 TV or Radio from the radio attribute.
    EXPECT_EQ(first[a].items,
              (std::map<int, std::string>{{1, "Windows"}, {2, "News"}, {3, "DE"}, {5, "TV"}}));
    EXPECT_EQ(first[b].items.at(1), "Real");
    EXPECT_EQ(first[b].items.at(4), "French");
    EXPECT_EQ(first[c].items.at(5), "Radio");

    WritePlaylist("#EXTM3U\n" + Entry("tvg-country=\"DE\" group-title=\"News\"", "Alpha 2", a) +
                  Entry("tvg-language=\"French\"", "Beta", b));
    Refresh();
    ASSERT_EQ(Update(), 0);
    auto second = Catalog();
    EXPECT_EQ(second[a].name, "Alpha 2");
    EXPECT_GT(second[a].count, first[a].count);
    EXPECT_EQ(second[a].id, first[a].id);
    // The removed stream is expected to stay in the file but be marked inactive.
    EXPECT_FALSE(second[c].active);
    EXPECT_TRUE(second[b].active);
    // Beta did not change, so its count must stay the same.
    EXPECT_EQ(second[b].count, first[b].count);

    WritePlaylist("#EXTM3U\n" + Entry("tvg-country=\"DE\" group-title=\"News\"", "Alpha 2", a) +
                  Entry("tvg-language=\"French\"", "Beta", b) + entryC);
    Refresh();
    ASSERT_EQ(Update(), 0);
    auto third = Catalog();
    ASSERT_EQ(third.size(), 3u);
    EXPECT_TRUE(third[c].active);
    // Returning under the same address brings back the old identifier, the name and the country
    // item.
    EXPECT_EQ(third[c].id, first[c].id);
    EXPECT_EQ(third[c].name, "Gamma");
    EXPECT_EQ(third[c].items.at(3), "IT");
}

// The checks expect names, sites and items taken from the tables given with --tables, such as full
// country and language names in place of codes.
TEST_F(ClientEndToEnd, RealStreamsAreEnrichedFromTheChannelTables) {
    StartServer(
        {"--tables", QUENDRA_TEST_DATA "/iptv-org", QUENDRA_TEST_DATA "/iptv-org/streams.m3u"});
    ASSERT_EQ(Update(), 0);
    auto catalog = Catalog();
    ASSERT_EQ(catalog.size(), 7u);
    const StoredStream& erste = catalog.at("https://s6.hopslan.com/ardX/tracks-v1a1/mono.m3u8");
    EXPECT_EQ(erste.name, "Das Erste (720p)");
    EXPECT_EQ(erste.site, "https://www.daserste.de/");
    EXPECT_EQ(erste.items,
              (std::map<int, std::string>{
                  {1, "Windows"}, {2, "General"}, {3, "Germany"}, {4, "German"}, {5, "TV"}}));
    const StoredStream& f24 =
        catalog.at("https://live.france24.com/hls/live/2037222-b/F24_AR_HI_HLS/master_5000.m3u8");
    EXPECT_EQ(f24.items.at(3), "France");
    EXPECT_EQ(f24.items.at(4), "Arabic");
    EXPECT_EQ(f24.items.at(2), "News");
    const StoredStream& shemaroo =
        catalog.at("http://103.213.31.109:90/ShemarooBollywoodHD/playlist.m3u8");
    EXPECT_EQ(shemaroo.items.count(2), 0u); // the channel has no category
    EXPECT_EQ(shemaroo.items.at(4), "English");
}

// The entries carry quotes, SQL-like text, a control byte, an overlong name and a repeated name.
// The checks state how each one is stored.
TEST_F(ClientEndToEnd, HostileEntriesArriveAsTheyWereMeant) {
    std::string playlist = "#EXTM3U\n" +
                           Entry("tvg-id=\"\" group-title=\"A;B\"",
                                 "Say \"Hi\"; DROP TABLE STREAMS;--", "http://127.0.0.1:9/q") +
                           Entry("group-title=\"x\x01y\"", "Byte\x01One", "http://127.0.0.1:9/1") +
                           Entry("", std::string(50000, 'L'), "http://127.0.0.1:9/long") +
                           Entry("tvg-id=\"\"", "Same", "http://127.0.0.1:9/s1") +
                           Entry("tvg-id=\"\"", "Same", "http://127.0.0.1:9/s2") +
                           Entry("", "'); DELETE FROM FILTERS; --", "http://127.0.0.1:9/d");
    WritePlaylist(playlist);
    StartServer({dir.File("list.m3u")});
    ASSERT_EQ(Update(), 0);
    auto catalog = Catalog();
    ASSERT_EQ(catalog.size(), 6u);
    // Double quotes in a name are expected as single quotes, and the rest, semicolons included, is
    // kept as written.
    EXPECT_EQ(catalog["http://127.0.0.1:9/q"].name, "Say 'Hi'; DROP TABLE STREAMS;--");
    // A group-title containing a semicolon keeps only the part before it.
    EXPECT_EQ(catalog["http://127.0.0.1:9/q"].items.at(2), "A");
    // The \x01 byte, which separates fields on names lines, is expected as a space in both the
    // name and the item.
    EXPECT_EQ(catalog["http://127.0.0.1:9/1"].name, "Byte One");
    EXPECT_EQ(catalog["http://127.0.0.1:9/1"].items.at(2), "x y");
    // The 50,000-character name is cut to its first 200 characters.
    EXPECT_EQ(catalog["http://127.0.0.1:9/long"].name, std::string(200, 'L'));
    EXPECT_EQ(catalog["http://127.0.0.1:9/d"].name, "'); DELETE FROM FILTERS; --");
    EXPECT_EQ(catalog["http://127.0.0.1:9/d"].items.size(), 2u); // player, station type
    // Equal names with an empty tvg-id still become two streams, one for each address.
    EXPECT_NE(catalog["http://127.0.0.1:9/s1"].id, catalog["http://127.0.0.1:9/s2"].id);
}

// Edits the updated file directly, then runs export-m3u with several selections and compares the
// titles ParseM3u finds in each output.
TEST_F(ClientEndToEnd, ExportWritesTheCatalogAndItsListsAsPlaylists) {
    StartServer(
        {"--tables", QUENDRA_TEST_DATA "/iptv-org", QUENDRA_TEST_DATA "/iptv-org/streams.m3u"});
    ASSERT_EQ(Update(), 0);
    int germany = 0;
    {
        // What the application would have written: a favorite, run times, and
        // an address that a malicious server slipped a line break into.
        SqliteDb db(dir.File("cat.dat"), SqliteDb::Mode::ReadWriteCreate);
        db.Exec("UPDATE STREAMS SET FAVORITE = 1 WHERE NAME LIKE 'ATVSat%'");
        // LASTUSE holds Julian days. The three rows are set to now, 3 days ago and 10 days ago, so
        // the history checks below can tell them apart.
        db.Exec("UPDATE STREAMS SET LASTUSE = julianday('now', 'localtime') WHERE NAME LIKE "
                "'Rotana%'");
        db.Exec("UPDATE STREAMS SET LASTUSE = julianday('now', 'localtime') - 3 WHERE NAME LIKE "
                "'France 24%'");
        db.Exec("UPDATE STREAMS SET LASTUSE = julianday('now', 'localtime') - 10 WHERE NAME "
                "LIKE 'Shemaroo%'");
        // Row 900 has a line feed inside its address. The checks expect no option lines and no
        // text after the line feed in any export.
        db.Exec("INSERT INTO STREAMS (STREAM_ID, NAME, SITE, URL, FAVORITE, UPDATE_COUNT, "
                "ISACTIVE) VALUES (900, 'Injected', '', 'http://x/' || char(10) || "
                "'#EXTVLCOPT:evil', 1, 1, 1)");
        // The Germany item's identifier is set by the update, so it is looked up for the --item
        // selection.
        SqliteStatement q(db, "SELECT GROUPITEM_ID FROM GROUPITEMS WHERE NAME = 'Germany'");
        ASSERT_TRUE(q.Step());
        germany = static_cast<int>(q.Int(0));
    }
    // Each call overwrites out.m3u, so the file read after the last call holds only that
    // selection.
    auto exportNames = [&](std::vector<std::string> selection) {
        std::vector<std::string> args = {
            kTool, "export-m3u", "--db", dir.File("cat.dat"), "--output", dir.File("out.m3u")};
        args.insert(args.end(), selection.begin(), selection.end());
        ChildProcess p(args, dir.File("export.out"), dir.File("export.err"));
        EXPECT_EQ(p.Wait(), 0) << p.ErrorOutput();
        std::vector<std::string> names;
        for (const PlaylistEntry& e : ParseM3u(ReadFile(dir.File("out.m3u"))).entries) {
            EXPECT_TRUE(e.vlcOptions.empty());
            names.push_back(e.title);
        }
        return names;
    };
    EXPECT_EQ(exportNames({}).size(), 7u);
    EXPECT_EQ(exportNames({"--favorites"}),
              (std::vector<std::string>{"ATVSat (1080p) [Not 24/7]"}));
    EXPECT_EQ(exportNames({"--group", "3", "--item", std::to_string(germany)}),
              (std::vector<std::string>{"Das Erste (720p)", "Das Erste HD (1080p)"}));
    // --history N is expected to keep streams used within N days: 0 keeps only today's, and 7 also
    // keeps the 3-day one but not the 10-day one.
    EXPECT_EQ(exportNames({"--history", "0"}),
              (std::vector<std::string>{"Rotana Cinema Egypt (1080p) [Geo-blocked]"}));
    EXPECT_EQ(exportNames({"--history", "7"}),
              (std::vector<std::string>{"France 24 Arabic (1080p)",
                                        "Rotana Cinema Egypt (1080p) [Geo-blocked]"}));

    exportNames({});
    const std::string text = ReadFile(dir.File("out.m3u"));
    // Attributes are expected in group, country, language order, with full item names.
    EXPECT_NE(text.find("#EXTINF:-1 group-title=\"General\" tvg-country=\"Germany\" "
                        "tvg-language=\"German\",Das Erste (720p)\n"
                        "https://s6.hopslan.com/ardX/tracks-v1a1/mono.m3u8\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("evil"), std::string::npos);

    // A missing database must give exit code 1 and name the file in the error output.
    ChildProcess missing({kTool, "export-m3u", "--db", dir.File("none.dat")},
                         dir.File("export.out"), dir.File("export.err"));
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_NE(missing.ErrorOutput().find("none.dat"), std::string::npos);
}

} // namespace
} // namespace quendra::server::test
