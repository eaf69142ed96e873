// The video window on the X display with both real engines and media served
// over 127.0.0.1: opening, status texts, zoom, fit, volume with its setting,
// full screen left by Escape, channel switching, failures and closing.
#include "MediaServer.h"
#include "PlaybackTestSupport.h"

#include "foundation/AppPaths.h"
#include "foundation/Settings.h"
#include "playback/FoldPanel.h"
#include "playback/Players.h"
#include "playback/RealAudio.h"
#include "playback/VideoScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::MediaServer;
using test::NonBlackShare;
using test::WaitUntil;

// Fixture for every test in this file: one media server for the whole suite, a fresh settings file
// for each test, the error messages recorded in messages.errors, and each status text of the
// followed window kept in statuses in the order it arrives.
class VideoScreenTest : public ::testing::Test {
protected:
    // Created once before the first test and deleted after the last, so every test builds its
    // addresses with server->Url on the same server.
    static void SetUpTestSuite() { server = new MediaServer(test::TestMediaDir()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Each test gets its own empty settings file, so a volume stored by one test (such as the 30
    // below) is not the starting volume of the next; the ASSERT ends the test when the temporary
    // folder could not be made.
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        SettingsFileName = settingsDir.filePath("quendra.ini").toStdString();
    }
    void TearDown() override {
        if (ActiveVideoScreen) {
            // Waits for the open to finish first, because CloseVideoScreen refuses while the
            // window is still opening, as the check right after Show below shows.
            WaitUntil([] { return !ActiveVideoScreen || !ActiveVideoScreen->Opening; });
            CloseVideoScreen();
        }
        // Also covers windows that closed themselves after a failed open; waits at most 5 s.
        WaitUntil([] { return !ActiveVideoScreen; }, 5s);
        // Runs the pending deleteLater deletions now, so the closed window is destroyed before the
        // next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the channel and follows the window's status texts from then on.
    void Show(PlayerType type, const std::string& name, const std::string& url) {
        ShowVideoScreen(type, name, url);
        Follow();
    }
    // Connects the status signal once per window: a repeated Show that reuses the same window adds
    // no second connection, so each status lands once in statuses, while a new window after a
    // close is connected again because the QPointer has turned null.
    void Follow() {
        if (ActiveVideoScreen && ActiveVideoScreen != followed) {
            followed = ActiveVideoScreen;
            QObject::connect(
                followed, &TfrmVideoScreen::StatusChanged, followed,
                [this](const QString& text) { statuses.push_back(text.toStdString()); });
        }
    }
    // True once a window exists, has finished opening and shows "Playing", within WaitUntil's
    // default timeout.
    bool WaitPlaying() {
        return WaitUntil([] {
            return ActiveVideoScreen && !ActiveVideoScreen->Opening &&
                   ActiveVideoScreen->StatusText() == "Playing";
        });
    }
    // Waits up to 10 s until NonBlackShare reports that more than 30% of the on-screen rectangle
    // is not black.
    bool WaitPicture(const QRect& rect) {
        return WaitUntil([&] { return NonBlackShare(rect) > 0.3; }, 10s);
    }
    // The rectangle is the video panel's own area, mapped into global screen coordinates.
    bool WaitPictureInPanel() {
        QWidget* panel = ActiveVideoScreen->pnlVideo;
        return WaitPicture(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
    }
    // Asks the engine rather than the slider: the SCP engine through its handle, otherwise
    // RealControl, giving false when there is none.
    bool EngineMuted() const {
        return ActivePlayerType == kPlayerScp ? scpIsMuted(PlayerHandle)
                                              : RealControl && RealControl->EngineMuted();
    }
    bool EngineFullScreen() const {
        return ActivePlayerType == kPlayerScp ? scpIsFullScreen(PlayerHandle)
                                              : PlayerHostIsFullScreen();
    }
    // A 200×200 square around the primary screen's centre, which only full screen video fills; on
    // a 1920×1080 screen it spans x 859 to 1058 and y 439 to 638.
    static QRect ScreenCentre() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QRect(screen.center() - QPoint(100, 100), QSize(200, 200));
    }

    static MediaServer* server;
    QTemporaryDir settingsDir;
    test::MessageRecorder messages;
    // Guarded pointer, so it turns null once the followed window is deleted.
    QPointer<TfrmVideoScreen> followed;
    std::vector<std::string> statuses;
};

MediaServer* VideoScreenTest::server = nullptr;

// Runs the test below once with kPlayerReal and once with kPlayerScp.
class VideoScreenEngineTest : public VideoScreenTest,
                              public ::testing::WithParamInterface<PlayerType> {};

TEST_P(VideoScreenEngineTest, PlaysSetsVolumeGoesFullScreenAndCloses) {
    const std::string url = server->Url("/test.ts");
    Show(GetParam(), "Test channel", url);
    TfrmVideoScreen* screen = ActiveVideoScreen;
    ASSERT_TRUE(screen);
    // CloseVideoScreen returns false while Opening is set, and the window stays.
    EXPECT_FALSE(CloseVideoScreen()) << "no closing while it opens";
    ASSERT_TRUE(WaitPlaying()) << screen->StatusText().toStdString();
    // The first status of an open names the address; "Connecting to" follows somewhere later in
    // the list.
    EXPECT_EQ(statuses.front(), "Opening the " + url + "...");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Connecting to " + url + "..."),
              statuses.end());
    EXPECT_EQ(screen->windowTitle(), "Test channel");
    EXPECT_GE(screen->width(), screen->DesignWidth);
    EXPECT_GE(screen->height(), screen->DesignHeight);
    EXPECT_TRUE(screen->pnlVideo->isVisible());
    EXPECT_EQ(screen->tbVolume->value(), 20) << "no stored volume gives half";
    EXPECT_TRUE(WaitPictureInPanel());

    // Moving the slider stores the volume in the settings file at once and drives the engine: 0
    // mutes it, and 30 unmutes it again.
    screen->tbVolume->setValue(0);
    EXPECT_EQ(ReadSettingInt("Video", "Volume", -1), 0);
    EXPECT_TRUE(EngineMuted());
    screen->tbVolume->setValue(30);
    EXPECT_EQ(ReadSettingInt("Video", "Volume", -1), 30);
    EXPECT_FALSE(EngineMuted());
    // For SCP the slider value 30 shows as PlayerVolumeLevel -10, which the engine receives in
    // millibels as -10 × 100 = -1000.
    if (GetParam() == kPlayerScp) {
        EXPECT_EQ(PlayerVolumeLevel, -10);
        EXPECT_EQ(scpVolumeMillibels(PlayerHandle), -1000);
    }

    // Full screen registers the hot key, which must be gone again once Escape has left full
    // screen.
    screen->btnFullScreen->click();
    EXPECT_TRUE(EngineFullScreen());
    EXPECT_TRUE(screen->HotKeyRegistered());
    EXPECT_TRUE(WaitPicture(ScreenCentre()));
    // Escape goes to the widget holding keyboard focus, or to the window itself when nothing has
    // focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !EngineFullScreen(); }, 2s));
    EXPECT_FALSE(screen->HotKeyRegistered());
    EXPECT_EQ(ActiveVideoScreen, screen) << "Escape does not close the window";
    EXPECT_TRUE(WaitPictureInPanel());

    screen->pnlVideo->close(); // the host panel cannot be closed
    EXPECT_TRUE(screen->pnlVideo->isVisible());

    // Once playing, closing succeeds and releases the engine: PlayerHandle is back to 0 and
    // RealControl is gone.
    EXPECT_TRUE(CloseVideoScreen());
    EXPECT_FALSE(ActiveVideoScreen);
    EXPECT_EQ(PlayerHandle, 0u);
    EXPECT_FALSE(RealControl);
    EXPECT_TRUE(messages.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, VideoScreenEngineTest,
                         ::testing::Values(kPlayerReal, kPlayerScp));

// Activating another window must end full screen, unregister the hot key and put the panel back
// into the video window.
TEST_F(VideoScreenTest, WidgetEngineLeavesFullScreenWhenAnotherWindowTakesOver) {
    Show(kPlayerReal, "Focus", server->Url("/test.mp4"));
    ASSERT_TRUE(WaitPlaying());
    TfrmVideoScreen* screen = ActiveVideoScreen;
    screen->btnFullScreen->click();
    ASSERT_TRUE(PlayerHostIsFullScreen());
    // Waits until the panel holds focus, so the focus loss that follows is what ends full screen.
    ASSERT_TRUE(WaitUntil([&] { return screen->pnlVideo->hasFocus(); }, 2s));

    QWidget other; // another window takes the keyboard
    other.setGeometry(10, 10, 100, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(WaitUntil([] { return !PlayerHostIsFullScreen(); }, 3s));
    EXPECT_FALSE(screen->HotKeyRegistered());
    EXPECT_EQ(screen->pnlVideo->parentWidget(), screen);
    EXPECT_TRUE(WaitPictureInPanel());
}

// At the start zoom the panel is 300×225 and centred in the video area, whose top edge is
// VideoAreaTop.
TEST_F(VideoScreenTest, ZoomFitAndSmallestSize) {
    Show(kPlayerScp, "Zoom", server->Url("/test.mp4"));
    ASSERT_TRUE(WaitPlaying());
    TfrmVideoScreen* screen = ActiveVideoScreen;
    QWidget* panel = screen->pnlVideo;
    EXPECT_EQ(panel->size(), QSize(300, 225));
    EXPECT_EQ(panel->x(), (screen->width() - 300) / 2);
    EXPECT_EQ(panel->y(), (screen->VideoAreaHeight() - 225) / 2 + screen->VideoAreaTop());

    // Each Smaller click takes 10 off Zoom: from 100, nine clicks reach 10, the floor, where a
    // further click changes nothing and the panel is 30 wide, a tenth of 300.
    for (int i = 0; i < 9; ++i)
        screen->btnSmaller->click();
    EXPECT_EQ(screen->Zoom, 10);
    screen->btnSmaller->click();
    EXPECT_EQ(screen->Zoom, 10);
    EXPECT_EQ(panel->size(), QSize(30, 22));
    // Two Bigger clicks from 10 give zoom 30 and a 90-wide panel.
    screen->btnBigger->click();
    screen->btnBigger->click();
    EXPECT_EQ(panel->size(), QSize(90, 68));

    // Thirty clicks are more than enough: Bigger stops at the last zoom whose next step,
    // ZoomedHeight(Zoom + 10), would reach the video area height.
    for (int i = 0; i < 30; ++i)
        screen->btnBigger->click();
    EXPECT_LT(panel->height(), screen->VideoAreaHeight()) << "Bigger stops below the area";
    EXPECT_GE(screen->ZoomedHeight(screen->Zoom + 10), screen->VideoAreaHeight());

    // Fit sets the panel height to the area height less 10 and the width to 4:3 of that, rounded;
    // an area 400 high gives a panel 390 high and 520 wide.
    screen->btnFitToWindow->click();
    EXPECT_TRUE(screen->btnFitToWindow->isChecked());
    EXPECT_EQ(panel->height(), screen->VideoAreaHeight() - 10);
    EXPECT_EQ(panel->width(), qRound(panel->height() / 3.0 * 4.0));
    // Fit is applied again on every resize, while any zoom click clears it.
    screen->resize(screen->width() + 100, screen->height() + 60);
    EXPECT_EQ(panel->height(), screen->VideoAreaHeight() - 10) << "fit follows the window";
    screen->btnSmaller->click();
    EXPECT_FALSE(screen->btnFitToWindow->isChecked());

    // Folding the toolbar leaves VideoAreaTop equal to the toolbar's height, and the panel is
    // centred again in the resulting area.
    screen->pnlToolbar->SetFolded(true);
    EXPECT_EQ(screen->VideoAreaTop(), screen->pnlToolbar->height());
    EXPECT_EQ(panel->y(),
              (screen->VideoAreaHeight() - panel->height()) / 2 + screen->VideoAreaTop());

    // The window does not shrink below its minimum of at least 462×354, and the picture keeps
    // showing.
    screen->resize(300, 200);
    EXPECT_GE(screen->width(), 462);
    EXPECT_GE(screen->height(), 354);
    EXPECT_TRUE(WaitPictureInPanel());
}

// Zoom and window size carry over to the new channel even when the engine changes; the same
// address a second time opens nothing.
TEST_F(VideoScreenTest, SwitchingChannelClosesThenOpensInTheSameWindow) {
    const std::string first = server->Url("/test.ts");
    const std::string second = server->Url("/hls/index.m3u8");
    Show(kPlayerScp, "First", first);
    ASSERT_TRUE(WaitPlaying());
    TfrmVideoScreen* screen = ActiveVideoScreen;
    screen->btnSmaller->click();
    const QSize size = screen->size();

    statuses.clear();
    Show(kPlayerScp, "First again", first); // the same address: nothing reopens
    // Gives any status from a reopen 300 ms to arrive before checking that none came.
    QTest::qWait(300);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(screen->windowTitle(), "First");

    Show(kPlayerReal, "Second", second);
    EXPECT_EQ(ActiveVideoScreen, screen);
    ASSERT_TRUE(WaitPlaying());
    // A switch first reports "Closing..." and only then opens the new address.
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "Closing...");
    EXPECT_EQ(statuses[1], "Opening the " + second + "...");
    EXPECT_EQ(screen->windowTitle(), "Second");
    EXPECT_EQ(ActivePlayerType, kPlayerReal);
    EXPECT_EQ(screen->Zoom, 90);
    EXPECT_EQ(screen->size(), size);
    EXPECT_TRUE(WaitPictureInPanel());

    // kPlayerNone only shows the error; the window already open keeps its address and its status.
    Show(kPlayerNone, "No player", first);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "Player Type not selected!");
    EXPECT_EQ(screen->StreamURL, second) << "the open window keeps playing";
    EXPECT_EQ(screen->StatusText(), "Playing");
}

// The second Show arrives while the first open has not finished; the window must still end up
// playing the second address, and the abandoned open reports exactly one error.
TEST_F(VideoScreenTest, ChannelSwitchDuringAnOpenPlaysTheNewChannel) {
    Show(kPlayerScp, "First", server->Url("/stall.ts"));
    ASSERT_TRUE(WaitUntil([] { return PlayerHost != nullptr; }, 5s)); // the open is under way
    const std::string second = server->Url("/test.mp4");
    Show(kPlayerScp, "Second", second);
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ(ActiveVideoScreen->StreamURL, second);
    EXPECT_EQ(messages.errors.size(), 1u) << "the stalled open still reports";
}

// A stored 55 lies above the slider's range, so the slider shows its top value 40, which for the
// real engine means volume 100.
TEST_F(VideoScreenTest, StoredVolumeIsClampedToTheTrackbar) {
    WriteSettingInt("Video", "Volume", 55);
    Show(kPlayerReal, "Volume", server->Url("/test.mp4"));
    ASSERT_TRUE(ActiveVideoScreen);
    EXPECT_EQ(ActiveVideoScreen->tbVolume->value(), 40);
    ASSERT_TRUE(WaitPlaying());
    EXPECT_NEAR(RealControl->EngineVolume(), 100, 0.01);
}

// One failing address: the engine, a name that becomes the test name's suffix, and a function that
// builds the address from the server.
struct FailureCase {
    PlayerType type;
    const char* name;
    std::string (*url)(const MediaServer&);
};

class VideoScreenFailureTest : public VideoScreenTest,
                               public ::testing::WithParamInterface<FailureCase> {};

// A failed open closes the window by itself after exactly one cannot-open message and releases
// both engines' handles.
TEST_P(VideoScreenFailureTest, ShowsTheMessageAndCloses) {
    Show(GetParam().type, "Broken", GetParam().url(*server));
    ASSERT_TRUE(WaitUntil([] { return !ActiveVideoScreen; }));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              "Cannot open media - either the link is broken or you do not have the proper codec "
              "to play this stream.");
    EXPECT_EQ(PlayerHandle, 0u);
    EXPECT_FALSE(RealControl);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, VideoScreenFailureTest,
    ::testing::Values(FailureCase{kPlayerScp, "ScpMissing", test::MissingStreamUrl},
                      FailureCase{kPlayerScp, "ScpRefused", test::RefusedStreamUrl},
                      FailureCase{kPlayerScp, "ScpFileScheme", test::FileSchemeUrl},
                      FailureCase{kPlayerReal, "RealMissing", test::MissingStreamUrl},
                      FailureCase{kPlayerReal, "RealRefused", test::RefusedStreamUrl},
                      FailureCase{kPlayerReal, "RealFileScheme", test::FileSchemeUrl}),
    [](const auto& info) { return std::string(info.param.name); });

// A player type that is none of the known ones (7) closes the window without any message.
TEST_F(VideoScreenTest, UnknownPlayerTypeClosesWithoutMessage) {
    Show(7, "Unknown", server->Url("/test.ts"));
    ASSERT_TRUE(WaitUntil([] { return !ActiveVideoScreen; }));
    EXPECT_TRUE(messages.errors.empty());
}

} // namespace
} // namespace quendra
