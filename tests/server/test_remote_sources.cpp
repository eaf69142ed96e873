// Playlists fetched over HTTP from a server the test starts on 127.0.0.1.
#include "ServerFixture.h"
#include "server/SourceFetcher.h"

namespace quendra::server::test {
namespace {

// Serves a playlist from a local httplib server on its own thread; Set changes the text between
// fetches.
class PlaylistHost {
public:
    PlaylistHost() {
        // The handler runs on the server thread while the test calls Set, so both take mutex_.
        http_.Get("/list.m3u", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(playlist_, "audio/x-mpegurl");
        });
        http_.Get("/moved.m3u", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/list.m3u");
        });
        http_.Get("/elsewhere.m3u", [](const httplib::Request&, httplib::Response& res) {
            // Redirects to a file: address, which FetchUrl must refuse.
            res.set_redirect("file:///etc/passwd");
        });
        // Binds a free port first, so Url knows the port before listening starts.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // Waits for the listener so the first request is not refused.
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PlaylistHost() {
        // stop ends listen_after_bind, which lets join return.
        http_.stop();
        thread_.join();
    }
    void Set(std::string text) {
        std::lock_guard lock(mutex_);
        playlist_ = std::move(text);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server http_;
    std::mutex mutex_;
    std::string playlist_;
    int port_ = 0;
    std::thread thread_;
};

TEST(RemoteSources, FetchesPlaylistsAndRefusesErrorsAndForeignRedirects) {
    PlaylistHost host;
    host.Set("#EXTM3U\n#EXTINF:-1,Remote One\nhttp://127.0.0.1:9/one\n");
    EXPECT_NE(FetchUrl(host.Url("/moved.m3u")).find("Remote One"), std::string::npos);
    try {
        FetchUrl(host.Url("/missing.m3u"));
        FAIL() << "a 404 page was taken for a playlist";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
    }
    EXPECT_THROW(FetchUrl(host.Url("/elsewhere.m3u")), std::runtime_error);
    // A connection refused at port 1 must throw too.
    EXPECT_THROW(FetchUrl("http://127.0.0.1:1/refused.m3u"), std::runtime_error);

    TempDir dir;
    RunningServer server({{host.Url("/list.m3u"), std::nullopt}}, dir.File("state.db"));
    auto lines = server.FetchAll("streams");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ParseStreamLine(lines[0]).name, "Remote One");
    host.Set("#EXTM3U\n#EXTINF:-1,Remote One renamed\nhttp://127.0.0.1:9/one\n");
    // Refresh fetches the changed text again; after the rename the record's count is 2.
    server.Refresh();
    lines = server.FetchAll("streams");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ParseStreamLine(lines[0]).name, "Remote One renamed");
    EXPECT_EQ(ParseStreamLine(lines[0]).count, 2);
}

} // namespace
} // namespace quendra::server::test
