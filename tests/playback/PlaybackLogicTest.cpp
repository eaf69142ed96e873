// The video window's arithmetic and text rules and the address checks,
// without a screen.
#include "playback/StatusTexts.h"
#include "playback/StreamAddress.h"
#include "playback/VideoLayout.h"
#include "playback/VolumeLevels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quendra {
namespace {

// The address that status texts put in place of the engine's host word.
const std::string kUrl = "http://example.test/tv";

// Blank text becomes "Playing"; connect texts, in any case, become "Connecting to <url>..."; each
// loading word, in any case, becomes "Loading Channel". Surrounding spaces and control characters
// are trimmed.
TEST(StatusTexts, EngineTextsBecomeStatusTexts) {
    struct Case {
        const char* engine;
        const char* shown;
    } cases[] = {
        {"", "Playing"},
        {" \t\r\n", "Playing"},
        {"Connecting to host...", "Connecting to http://example.test/tv..."},
        {"CONNECT", "Connecting to http://example.test/tv..."},
        {"Loading...", "Loading Channel..."},
        {"  loading 40% LOADING ", "Loading Channel 40% Loading Channel"},
        {"Buffering 45%", "Buffering 45%"},
        {"\x01Stopped\x02", "Stopped"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerStatusDisplay(c.engine, kUrl), c.shown) << c.engine;
}

TEST(StatusTexts, PlayerEventsBecomeStatusTexts) {
    // An empty result means the event leaves the status as it was.
    auto shown = [](int code, int param) -> std::string {
        auto text = EngineTextForEvent(code, param);
        return text ? PlayerStatusDisplay(*text, kUrl) : "(unchanged)";
    };
    EXPECT_EQ(shown(1, 7), "Playing");
    EXPECT_EQ(shown(14, 0), "Playing");
    EXPECT_EQ(shown(14, 1), "(unchanged)");
    EXPECT_EQ(shown(16, 0), "Connecting to http://example.test/tv...");
    EXPECT_EQ(shown(17, 55), "Loading Channel...");
    EXPECT_EQ(shown(3, 0), "(unchanged)");
    EXPECT_EQ(shown(0, 0), "(unchanged)");
    EXPECT_EQ(OpeningStatusText(kUrl), "Opening the http://example.test/tv...");
}

// Nine smaller steps take 100 down to 10, and a further step stays at 10.
TEST(VideoLayout, ZoomStepsAndSizes) {
    double zoom = 100;
    for (int i = 0; i < 9; ++i)
        zoom = ZoomAfterSmaller(zoom);
    EXPECT_EQ(zoom, 10);
    EXPECT_EQ(ZoomAfterSmaller(zoom), 10);
    // ZoomedSize is base times zoom over 100, with halves rounded to the even neighbour.
    EXPECT_EQ(ZoomedSize(300, 10), 30);
    EXPECT_EQ(ZoomedSize(225, 10), 22); // 22.5 rounds to the even neighbour
    EXPECT_EQ(ZoomedSize(300, 30), 90);
    EXPECT_EQ(ZoomedSize(225, 30), 68); // 67.5 rounds to the even neighbour

    // Bigger only while the zoomed height stays below the area's height.
    EXPECT_EQ(ZoomAfterBigger(100, 225, 260), 110); // 247.5 -> 248 < 260
    EXPECT_EQ(ZoomAfterBigger(100, 225, 248), 100); // 248 reaches the area
    EXPECT_EQ(ZoomAfterBigger(110, 225, 271), 120); // 270 < 271
}

// With a 300 by 225 base: left (456 - 300) / 2 = 78 and top 68 + (261 - 225) / 2 = 86.
TEST(VideoLayout, PanelIsCentredBelowTheToolbar) {
    VideoLayoutInput in;
    in.clientWidth = 456;
    in.videoAreaTop = 68;
    in.videoAreaHeight = 261;
    EXPECT_EQ(VideoPanelRect(in), (PanelRect{78, 86, 300, 225}));

    // 600 by 450: left (456 - 600) / 2 = -72, top 68 + (261 - 450) / 2 = 68 - 94 = -26.
    in.zoom = 200; // larger than the area: negative offsets, clipped
    EXPECT_EQ(VideoPanelRect(in), (PanelRect{-72, -26, 600, 450}));

    // Height 261 - 10 = 251, width 335; left (456 - 335) / 2 = 60.5, cut to 60; top 68 + 10 / 2 =
    // 73.
    in.fitToWindow = true; // area height less the margin, 4 : 3
    EXPECT_EQ(VideoPanelRect(in), (PanelRect{60, 73, 335, 251})); // 251 / 3 * 4 = 334.67
}

// The halving truncates toward zero instead of flooring.
TEST(VideoLayout, NegativeHalvingCutsTowardZero) {
    VideoLayoutInput in;
    in.clientWidth = 100;
    in.baseWidth = 301; // (100 - 301) / 2 = -100.5 -> -100
    in.videoAreaHeight = 0;
    in.baseHeight = 3; // (0 - 3) / 2 = -1.5 -> -1
    const PanelRect r = VideoPanelRect(in);
    EXPECT_EQ(r.left, -100);
    EXPECT_EQ(r.top, -1);
}

// Percent is position times 100 over the maximum, with halves rounded to the even neighbour.
TEST(VideoLayout, TrackbarPositionsToVolume) {
    EXPECT_EQ(VolumePercentFromPosition(1, 40), 2); // 2.5 -> 2
    EXPECT_EQ(VolumePercentFromPosition(3, 40), 8); // 7.5 -> 8
    EXPECT_EQ(VolumePercentFromPosition(20, 40), 50);
    EXPECT_EQ(VolumePercentFromPosition(0, 40), 0);
    EXPECT_EQ(VolumePercentFromPosition(40, 40), 100);
}

// The window grows 20 per step in each dimension until that dimension reaches its target, and the
// centre stays put. Width 130 + 17 * 20 = 470 is still short and 490 is not, so 18 steps. Height
// stops at 100 + 15 * 20 = 400.
TEST(VideoLayout, OpeningAnimationGrowsAroundTheCentre) {
    PanelRect window{400, 400, 130, 100};
    int steps = 0;
    while (GrowTowardDesign(window, 472, 387))
        ++steps;
    EXPECT_GE(window.width, 472);
    EXPECT_LT(window.width, 472 + 20);
    EXPECT_GE(window.height, 387);
    EXPECT_LT(window.height, 387 + 20);
    EXPECT_EQ(window.left + window.width / 2, 400 + 65);
    EXPECT_EQ(window.top + window.height / 2, 400 + 50);
    EXPECT_EQ(steps, 18); // the width needs 18 steps of 20
}

// Level is volume * 40 / 100 - 40, rounded. A change's size is the level difference times 100; its
// flag is set for the two decreases in this table.
TEST(VolumeLevels, HandleEngineSteps) {
    EXPECT_EQ(ScpLevelForVolume(0), -40);
    EXPECT_EQ(ScpLevelForVolume(100), 0);
    EXPECT_EQ(ScpLevelForVolume(50), -20);
    EXPECT_EQ(ScpLevelForVolume(2), -39); // -39.2
    EXPECT_EQ(ScpLevelForVolume(8), -37); // -36.8
    EXPECT_EQ(ScpLevelForVolume(95), -2); // -2.0
    EXPECT_EQ(ScpLevelForVolume(99), 0);  // -0.4 rounds to 0

    EXPECT_EQ(ScpVolumeChangeFor(0, -40), (ScpVolumeChange{true, 4000}));
    EXPECT_EQ(ScpVolumeChangeFor(0, 0), (ScpVolumeChange{false, 0}));
    EXPECT_EQ(ScpVolumeChangeFor(0, -20), (ScpVolumeChange{true, 2000}));
    EXPECT_EQ(ScpVolumeChangeFor(-20, -10), (ScpVolumeChange{false, 1000}));
}

// Gain is 10 to the power of millibels over 2000, so -4000 gives 0.01. The cubic control's value
// cubed matches that gain.
TEST(VolumeLevels, SameDecibelsOnBothControls) {
    EXPECT_DOUBLE_EQ(LinearGainForMillibels(0), 1.0);
    EXPECT_NEAR(LinearGainForMillibels(-4000), 0.01, 1e-12);
    EXPECT_NEAR(LinearGainForMillibels(-2000), 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(CubicVolumeForPercent(100), 100);
    EXPECT_EQ(CubicVolumeForPercent(0), 0);
    // A cubic control at v/100 gives (v/100)^3 in amplitude: 20 dB down at 50.
    const double v = CubicVolumeForPercent(50) / 100;
    EXPECT_NEAR(v * v * v, LinearGainForMillibels(-2000), 1e-9);
}

// Surrounding spaces are accepted, but an inner space, a line break or "http:/" with one slash is
// refused.
TEST(StreamAddress, OnlyNetworkStreamSchemes) {
    for (const char* url :
         {"http://a/b", "HTTPS://a/b", "rtsp://a/b", "rtmp://a/b", "mms://a/b", "mmsh://a",
          "udp://@:1234", "srt://a:1", "hls+https://a/x.m3u8", "rtp://a:5004", "  http://a/b  "})
        EXPECT_TRUE(IsAllowedStreamScheme(url)) << url;
    for (const char* url : {"file:///etc/passwd", "/etc/passwd", "c:/x.ts", "data:,x", "ftp://a/b",
                            "javascript:x", "http:/a", "http://a/b c", "http://a/\nfile:///x", "",
                            "lavf://file:x", "av://x", "concat:http://a|file:///x"})
        EXPECT_FALSE(IsAllowedStreamScheme(url)) << url;
    // The "hls+" prefix is removed, and the scheme is returned in lower case.
    EXPECT_EQ(WithoutHlsPrefix("hls+https://a/x.m3u8"), "https://a/x.m3u8");
    EXPECT_EQ(UrlScheme("Rtsp://a"), "rtsp");
}

// Only the path decides: a query string is ignored, ".m3u8" does not count, and ".pls" inside the
// query does not count either.
TEST(StreamAddress, RadioPlaylistsByTheirPath) {
    EXPECT_TRUE(LooksLikeRadioPlaylist("http://a/radio.pls"));
    EXPECT_TRUE(LooksLikeRadioPlaylist("http://a/LIST.M3U?x=1"));
    EXPECT_FALSE(LooksLikeRadioPlaylist("http://a/index.m3u8"));
    EXPECT_FALSE(LooksLikeRadioPlaylist("http://a/stream?f=x.pls"));
}

// A byte-order mark and CRLF line ends are accepted, and File1 wins over an earlier File2. Blank
// and "#" lines are skipped, and a relative M3U entry resolves against the list's folder. EXT-X
// tags make the list HLS; no entry makes it Empty.
TEST(StreamAddress, FirstPlaylistEntry) {
    const std::string base = "http://radio.test/lists/a.pls";
    auto pls = FirstPlaylistEntry(
        "\xEF\xBB\xBF[playlist]\r\nNumberOfEntries=2\r\nFile2=http://b/2\r\nFile1=http://b/1\r\n",
        base);
    EXPECT_EQ(pls.kind, PlaylistKind::Entry);
    EXPECT_EQ(pls.url, "http://b/1");

    auto m3u = FirstPlaylistEntry("#EXTM3U\n#EXTINF:-1,Radio\n\nstream.mp3\nhttp://c/2\n", base);
    EXPECT_EQ(m3u.kind, PlaylistKind::Entry);
    EXPECT_EQ(m3u.url, "http://radio.test/lists/stream.mp3");

    EXPECT_EQ(FirstPlaylistEntry("#EXTM3U\n#EXT-X-VERSION:3\nseg.ts\n", base).kind,
              PlaylistKind::Hls);
    EXPECT_EQ(FirstPlaylistEntry("[playlist]\nNumberOfEntries=0\n", base).kind,
              PlaylistKind::Empty);
    EXPECT_EQ(FirstPlaylistEntry("#EXTM3U\n# nothing\n", base).kind, PlaylistKind::Empty);
    // The entry's scheme is checked by the caller like any address.
    EXPECT_EQ(FirstPlaylistEntry("[playlist]\nFile1=file:///etc/passwd\n", base).url,
              "file:///etc/passwd");
}

} // namespace
} // namespace quendra
