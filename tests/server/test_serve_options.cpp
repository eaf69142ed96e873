/*
 * Tests ParseServeOptions, which reads a command line into ServeOptions: listen address, engine
 * rules, per-playlist engines, refresh minutes and playlist sources. Parse gathers its
 * out-parameters into one value and leaves the help flag unchecked. Valid lines are checked field
 * by field, and every wrong line must fail with a message.
 */
#include "server/ServeOptions.h"

#include <gtest/gtest.h>

namespace quendra::server {
namespace {

struct Parsed {
    bool ok;
    ServeOptions options;
    std::string error;
};

Parsed Parse(std::vector<std::string> args) {
    Parsed p{false, {}, {}};
    bool help = false;
    p.ok = ParseServeOptions(args, p.options, help, p.error);
    return p;
}

TEST(ServeOptionsTest, ReadsListenAddressesAndEngineRules) {
    Parsed p = Parse({"--listen", "0.0.0.0:9000", "--player", "RTSP=1", "--player-for",
                      "http://h/list.m3u?a=b=2", "--default-player", "1", "--refresh", "15",
                      "local.m3u", "http://h/list.m3u?a=b"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.server.host, "0.0.0.0");
    EXPECT_EQ(p.options.server.port, 9000);
    EXPECT_EQ(p.options.playerRule.byScheme.at("rtsp"), 1);
    EXPECT_EQ(p.options.playerRule.defaultEngine, 1);
    EXPECT_EQ(p.options.refreshMinutes, 15);
    ASSERT_EQ(p.options.sources.size(), 2u);
    EXPECT_FALSE(p.options.sources[0].engine.has_value());
    EXPECT_EQ(p.options.sources[1].engine, std::optional<int>(2)); // split at the last "="

    // An IPv6 host is written in brackets, which the host field drops.
    Parsed v6 = Parse({"--listen", "[::1]:8080", "a.m3u"});
    ASSERT_TRUE(v6.ok) << v6.error;
    EXPECT_EQ(v6.options.server.host, "::1");
    Parsed defaults = Parse({"a.m3u"});
    EXPECT_EQ(defaults.options.server.host, "127.0.0.1");
    EXPECT_EQ(defaults.options.server.port, 8080);
    EXPECT_EQ(defaults.options.playerRule.defaultEngine, 2);
}

TEST(ServeOptionsTest, RefusesWhatItCannotUseWithAMessage) {
    // Engines 1 and 2 are accepted while 0 and 3 are not; zero threads and a negative refresh are
    // refused too.
    const std::vector<std::vector<std::string>> wrong = {
        {},                                       // no playlist
        {"--listen", "8080", "a.m3u"},            // no address
        {"--listen", "127.0.0.1:70000", "a.m3u"}, // no such port
        {"--player", "rtsp=3", "a.m3u"},          // no engine 3
        {"--player-for", "b.m3u=1", "a.m3u"},     // not one of the playlists
        {"--default-player", "0", "a.m3u"},
        {"--threads", "0", "a.m3u"},
        {"--refresh", "-5", "a.m3u"},
        {"--frobnicate", "a.m3u"},
        {"a.m3u", "--state"}, // value missing
    };
    for (const auto& args : wrong) {
        Parsed p = Parse(args);
        EXPECT_FALSE(p.ok) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(p.error.empty());
    }
}

} // namespace
} // namespace quendra::server
