// The six player operations on both real engines, playing media served over
// 127.0.0.1 into a host panel on the X display.
#include "MediaServer.h"
#include "PlaybackTestSupport.h"

#include "playback/Players.h"
#include "playback/RealAudio.h"
#include "playback/StatusTexts.h"
#include "playback/VideoSurface.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::MediaServer;
using test::NonBlackShare;
using test::WaitUntil;

// A window with a black host panel, as the video window has it; it turns
// the engines' reports into status texts the way the video window does.
class HostWindow : public QWidget {
public:
    // The window size and panel rectangle match the video window's layout. The filter on the panel
    // lets engine notifications posted there be handled here. The wait for visibility has a 2 s
    // limit, and its result is not checked.
    HostWindow() {
        resize(456, 348);
        panel = new QWidget(this);
        panel->setGeometry(80, 96, 300, 225);
        MakeHostPanel(panel);
        panel->installEventFilter(this);
        show();
        WaitUntil([this] { return isVisible() && panel->isVisible(); }, 2s);
    }

    // Status callback: engine text is turned into the shown text with the current url, and every
    // text is kept in order.
    void ShowStatus(const std::string& text) { statuses.push_back(PlayerStatusDisplay(text, url)); }
    bool Saw(const std::string& status) const {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }

    QWidget* panel;
    PlayerEventRecord record;
    std::string url;
    std::vector<std::string> statuses;

protected:
    // A notify event hands the handle engine its pending graph events. A player event reads the
    // code and parameter from the record given to PlayerOpen. The base filter's result is
    // returned, so events still reach the panel.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel && event->type() == WM_PLAYER_NOTIFY && PlayerHandle != 0)
            scpHandleGraphEvent(PlayerHandle);
        if (watched == panel && event->type() == WM_PLAYER_EVENT) {
            if (auto text = EngineTextForEvent(record.EventCode, record.EventParam))
                ShowStatus(*text);
        }
        return QWidget::eventFilter(watched, event);
    }
};

class PlayersTest : public ::testing::Test {
protected:
    // One server serves the whole suite, since its port is fixed once it binds.
    static void SetUpTestSuite() { server = new MediaServer(test::TestMediaDir()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Closing after each test keeps PlayerHandle, RealControl and ActivePlayerType from carrying
    // into the next.
    void TearDown() override { PlayerClose(); }

    // The url is set before opening because the "Connecting to <url>..." text is built from it.
    bool Open(PlayerType type, const std::string& url) {
        host.url = url;
        return PlayerOpen(
            type, host.panel, url, [this](const std::string& t) { host.ShowStatus(t); },
            &host.record, true);
    }
    // Waits, up to the 15 s default, until the latest status is "Playing".
    bool WaitPlaying() {
        return WaitUntil(
            [this] { return !host.statuses.empty() && host.statuses.back() == "Playing"; });
    }
    // Counts as a picture once more than 30% of the pixels are clearly not black.
    bool WaitPicture(const QRect& globalRect) {
        return WaitUntil([&] { return NonBlackShare(globalRect) > 0.3; }, 10s);
    }
    bool WaitPictureInHost() {
        return WaitPicture(QRect(host.panel->mapToGlobal(QPoint(0, 0)), host.panel->size()));
    }

    // Members are built per test in this order; TearDown closes the player before they are
    // destroyed.
    static MediaServer* server;
    HostWindow host;
    test::MessageRecorder messages;
};

MediaServer* PlayersTest::server = nullptr;

struct StreamCase {
    PlayerType type;
    const char* path;
};

class PlayersStreamTest : public PlayersTest, public ::testing::WithParamInterface<StreamCase> {};

// The panel is black first. Then the stream must open, set the active type, pass through
// "Connecting to..." and reach "Playing", and show a picture in the panel, all with no error box.
TEST_P(PlayersStreamTest, PlaysIntoTheHostPanel) {
    const StreamCase c = GetParam();
    EXPECT_EQ(NonBlackShare(host.panel), 0.0) << "the panel is black before the stream";
    ASSERT_TRUE(Open(c.type, server->Url(c.path)));
    EXPECT_EQ(ActivePlayerType, c.type);
    ASSERT_TRUE(WaitPlaying()) << "last status: "
                               << (host.statuses.empty() ? "" : host.statuses.back());
    EXPECT_TRUE(host.Saw("Connecting to " + host.url + "..."));
    EXPECT_TRUE(WaitPictureInHost());
    EXPECT_TRUE(messages.errors.empty());
    if (c.type == kPlayerReal) {
        EXPECT_TRUE(RealControl && RealControl->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Media, PlayersStreamTest,
    ::testing::Values(StreamCase{kPlayerScp, "/test.mp4"}, StreamCase{kPlayerScp, "/test.ts"},
                      StreamCase{kPlayerScp, "/hls/index.m3u8"},
                      StreamCase{kPlayerScp, "/radio.pls"}, StreamCase{kPlayerScp, "/radio.m3u"},
                      StreamCase{kPlayerReal, "/test.mp4"}, StreamCase{kPlayerReal, "/test.ts"},
                      StreamCase{kPlayerReal, "/hls/index.m3u8"},
                      StreamCase{kPlayerReal, "/radio.pls"}));

// 50 gives level 50 * 40 / 100 - 40 = -20, which is -2000 mB and a gain of 10^(-2000/2000) = 0.1.
// 75 gives -10, or -1000 mB. 0 gives -40 and mutes. After closing, the level is back to 0, and
// setting a volume changes nothing.
TEST_F(PlayersTest, HandleEngineVolumeFollowsTheLevels) {
    ASSERT_TRUE(Open(kPlayerScp, server->Url("/test.ts")));
    EXPECT_EQ(scpVolumeMillibels(PlayerHandle), 0) << "full volume right after opening";

    PlayerSetVolume(50);
    EXPECT_EQ(PlayerVolumeLevel, -20);
    EXPECT_EQ(scpVolumeMillibels(PlayerHandle), -2000);
    EXPECT_NEAR(scpOutputGain(PlayerHandle), 0.1, 1e-6);
    EXPECT_FALSE(scpIsMuted(PlayerHandle));

    PlayerSetVolume(75);
    EXPECT_EQ(scpVolumeMillibels(PlayerHandle), -1000);
    EXPECT_NEAR(scpOutputGain(PlayerHandle), std::pow(10.0, -0.5), 1e-6);

    PlayerSetVolume(0);
    EXPECT_EQ(PlayerVolumeLevel, -40);
    EXPECT_EQ(scpVolumeMillibels(PlayerHandle), -4000);
    EXPECT_TRUE(scpIsMuted(PlayerHandle));

    PlayerSetVolume(100);
    EXPECT_EQ(scpVolumeMillibels(PlayerHandle), 0);
    EXPECT_FALSE(scpIsMuted(PlayerHandle));

    PlayerSetVolume(50);
    PlayerClose();
    EXPECT_EQ(PlayerHandle, 0u);
    EXPECT_EQ(PlayerVolumeLevel, 0) << "the next open starts from full volume";
    PlayerSetVolume(20); // closed: reaches no engine
    EXPECT_EQ(PlayerVolumeLevel, 0);
}

// At 50 the cubic control gets 100 * 10^(-1/3), about 46.4, whose cube is 0.1. Explicit mute holds
// even at volume 100.
TEST_F(PlayersTest, WidgetEngineVolumeAndMute) {
    ASSERT_TRUE(Open(kPlayerReal, server->Url("/test.ts")));
    PlayerSetVolume(50); // 20 dB down on a cubic control
    EXPECT_NEAR(RealControl->EngineVolume(), 100 * std::pow(10.0, -2000 / 6000.0), 0.01);
    EXPECT_FALSE(RealControl->EngineMuted());
    PlayerSetVolume(0);
    EXPECT_TRUE(RealControl->EngineMuted());
    PlayerSetVolume(100);
    EXPECT_NEAR(RealControl->EngineVolume(), 100, 0.01);
    EXPECT_FALSE(RealControl->EngineMuted());
    PlayerSetMute(true);
    EXPECT_TRUE(RealControl->EngineMuted());
}

// The picture is looked for in a 200 by 200 square at the screen centre, then again in the panel.
TEST_F(PlayersTest, HandleEngineFullScreenAndBack) {
    ASSERT_TRUE(Open(kPlayerScp, server->Url("/test.mp4")));
    ASSERT_TRUE(WaitPlaying());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    PlayerSetFullScreen(true);
    EXPECT_TRUE(scpIsFullScreen(PlayerHandle));
    EXPECT_TRUE(WaitPicture(QRect(screen.center() - QPoint(100, 100), QSize(200, 200))));
    PlayerSetFullScreen(false);
    EXPECT_FALSE(scpIsFullScreen(PlayerHandle));
    EXPECT_TRUE(WaitPictureInHost());
}

TEST_F(PlayersTest, WidgetEngineFullScreenMovesTheHostAndBack) {
    ASSERT_TRUE(Open(kPlayerReal, server->Url("/test.mp4")));
    ASSERT_TRUE(WaitPlaying());
    // Saved so the panel can be checked against it after leaving full screen.
    const QRect place = host.panel->geometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    PlayerSetFullScreen(false); // not full screen: nothing moves
    EXPECT_EQ(host.panel->geometry(), place);
    EXPECT_EQ(host.panel->parentWidget(), &host);

    PlayerSetFullScreen(true);
    ASSERT_TRUE(PlayerHostIsFullScreen());
    // In full screen the panel covers the whole primary screen.
    EXPECT_EQ(QRect(host.panel->mapToGlobal(QPoint(0, 0)), host.panel->size()), screen);
    EXPECT_TRUE(WaitPicture(QRect(screen.center() - QPoint(100, 100), QSize(200, 200))));

    PlayerSetFullScreen(true); // a second request to enter restores
    EXPECT_FALSE(PlayerHostIsFullScreen());
    EXPECT_EQ(host.panel->parentWidget(), &host);
    EXPECT_EQ(host.panel->geometry(), place);
    EXPECT_TRUE(WaitPictureInHost());
}

// The url is a function because it needs the suite's server, whose port is known only at run time.
struct FailureCase {
    PlayerType type;
    const char* name;
    std::string (*url)(const MediaServer&);
};

class PlayersFailureTest : public PlayersTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failing open returns false and shows exactly one error box with the standard text. It
// leaves no handle and no widget, and the panel stays black.
TEST_P(PlayersFailureTest, FailsWithTheMessage) {
    const FailureCase c = GetParam();
    EXPECT_FALSE(Open(c.type, c.url(*server)));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], kCannotOpenMediaText);
    EXPECT_EQ(PlayerHandle, 0u);
    EXPECT_FALSE(RealControl);
    EXPECT_EQ(NonBlackShare(host.panel), 0.0);
}

// A plain file path with no scheme.
std::string PlainPath(const MediaServer&) {
    return test::TestMediaDir() + "/test.ts";
}
std::string LocalPlaylist(const MediaServer& s) {
    return s.Url("/local.pls");
}
std::string LocalSegments(const MediaServer& s) {
    return s.Url("/local.m3u8");
}
// The server holds this request without an answer until it stops or 30 s pass.
std::string Stalled(const MediaServer& s) {
    return s.Url("/stall.ts");
}

// Names each instance after its case, so a failure shows which address failed.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PlayersFailureTest,
    ::testing::Values(FailureCase{kPlayerScp, "ScpMissing", test::MissingStreamUrl},
                      FailureCase{kPlayerScp, "ScpRefused", test::RefusedStreamUrl},
                      FailureCase{kPlayerScp, "ScpFileScheme", test::FileSchemeUrl},
                      FailureCase{kPlayerScp, "ScpPlainPath", PlainPath},
                      FailureCase{kPlayerScp, "ScpLocalPlaylist", LocalPlaylist},
                      FailureCase{kPlayerScp, "ScpLocalSegments", LocalSegments},
                      FailureCase{kPlayerScp, "ScpStalled", Stalled},
                      FailureCase{kPlayerReal, "RealMissing", test::MissingStreamUrl},
                      FailureCase{kPlayerReal, "RealRefused", test::RefusedStreamUrl},
                      FailureCase{kPlayerReal, "RealFileScheme", test::FileSchemeUrl},
                      FailureCase{kPlayerReal, "RealLocalPlaylist", LocalPlaylist},
                      FailureCase{kPlayerReal, "RealLocalSegments", LocalSegments},
                      FailureCase{kPlayerReal, "RealStalled", Stalled}),
    [](const auto& info) { return std::string(info.param.name); });

// Unknown types fail with no error box, and the active type reads 255 afterwards. A plain child
// widget and a null host are refused the same way and leave that type unchanged.
TEST_F(PlayersTest, OtherTypesAndInvalidHostsFailSilently) {
    for (PlayerType type : {PlayerType(0), PlayerType(3), PlayerType(255)})
        EXPECT_FALSE(Open(type, server->Url("/test.ts"))) << int(type);
    EXPECT_EQ(ActivePlayerType, 255);

    QWidget plain; // no window of its own
    EXPECT_FALSE(PlayerOpen(kPlayerScp, &plain, server->Url("/test.ts"), {}, &host.record, true));
    EXPECT_FALSE(PlayerOpen(kPlayerScp, nullptr, server->Url("/test.ts"), {}, &host.record, true));
    EXPECT_EQ(ActivePlayerType, 255) << "a refused host leaves the type";
    EXPECT_TRUE(messages.errors.empty());
}

} // namespace
} // namespace quendra
