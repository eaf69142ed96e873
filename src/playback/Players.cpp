/*
 * Implements the player operations over process-wide globals. PlayerOpen records the host, its
 * parent and the status callback, then makes either a TRealAudio child inside the host or an scp
 * handle bound to the host's native window. Later calls dispatch on ActivePlayerType and first
 * check that the matching engine exists, so calls after a failed open or a close do nothing. Full
 * screen differs per engine: the handle engine is told by a flag, while the widget engine's host
 * panel is moved into a frameless top-level window and later put back at its saved geometry.
 */
#include "playback/Players.h"

#include "foundation/Msg.h"
#include "playback/RealAudio.h"
#include "playback/VolumeLevels.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace quendra {

PlayerType ActivePlayerType = kPlayerNone;
PlayerStatusHandler PlayerStatusCallback;
ScpHandle PlayerHandle = 0;
int PlayerVolumeLevel = 0;
QPointer<QWidget> PlayerHost;
QPointer<QWidget> PlayerHostParent;
QRect PlayerHostRect;
QPointer<TRealAudio> RealControl;

namespace {

// The top-level window that holds the widget engine's host panel while it
// shows full screen; it stands for the desktop as the host's parent, and
// like the panel it cannot be closed.
class FullScreenWindow : public QWidget {
public:
    FullScreenWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setStyleSheet("background: black;");
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Exists only while the widget engine shows full screen; LeaveRealFullScreen destroys it.
std::unique_ptr<FullScreenWindow> FullScreenHolder;

void ShowOpenError(bool showErrors, const char* message) {
    if (showErrors)
        ShowError(message);
}

// Given to TRealAudio as OnShowStatus; forwards to the callback stored by the last PlayerOpen, if
// any.
void PlayerShowStatus(const std::string& statusText) {
    if (PlayerStatusCallback)
        PlayerStatusCallback(statusText);
}

// Shows the engine's surface only in the playing state (3); contacting, buffering and stopped hide
// it.
void PlayerStateChange(int, int newState) {
    if (RealControl)
        RealControl->setVisible(newState == kRealStatePlaying);
}

// PlayerOpen refuses a host whose native window does not exist yet, so the engines bind to a
// window that is already there.
bool HostHasWindow(QWidget* host) {
    return host && host->testAttribute(Qt::WA_WState_Created) && host->internalWinId() != 0;
}

// Two try blocks split the failures: a failing constructor shows the not-installed text, while a
// failure after construction deletes the new control and shows the cannot-open text. DoPlay
// handles events while it waits for the stream, so this call can take up to its open timeout.
bool OpenReal(QWidget* host, const std::string& url, bool showErrors) {
    try {
        RealControl = new TRealAudio(host);
    } catch (const RealAudioError&) {
        RealControl = nullptr;
        ShowOpenError(showErrors, kRealNotInstalledText);
        return false;
    }
    try {
        RealControl->SetControls("ImageWindow");
        RealControl->SetSource(url);
        RealControl->OnShowStatus = PlayerShowStatus;
        RealControl->OnStateChange = PlayerStateChange;
        RealControl->DoPlay();
        return true;
    } catch (const RealAudioError&) {
        delete RealControl.data();
        RealControl = nullptr;
        ShowOpenError(showErrors, kCannotOpenMediaText);
        return false;
    }
}

// The engine gets the host's native window id, the address and the record it fills before posting
// WM_PLAYER_EVENT; a zero handle means it could not be made.
bool OpenScp(QWidget* host, const std::string& url, PlayerEventRecord* eventRecord,
             bool showErrors) {
    PlayerHandle =
        scpCreate(static_cast<std::uintptr_t>(host->winId()), url.c_str(), 0, eventRecord);
    if (PlayerHandle == 0) {
        ShowOpenError(showErrors, kCannotOpenMediaText);
        return false;
    }
    scpUpdateMove(PlayerHandle);
    scpPlay(PlayerHandle);
    return true;
}

// Expects PlayerHost to be set (the caller checks). Saves the host's place in its parent, moves it
// into a new stay-on-top window covering the host's screen (or the primary screen when it has
// none) and gives it the focus.
void EnterRealFullScreen() {
    QWidget* host = PlayerHost;
    PlayerHostRect = host->geometry();
    FullScreenHolder = std::make_unique<FullScreenWindow>();
    QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    FullScreenHolder->setGeometry(screen->geometry());
    host->setParent(FullScreenHolder.get());
    host->setGeometry(FullScreenHolder->rect());
    host->show();
    FullScreenHolder->show();
    FullScreenHolder->raise();
    FullScreenHolder->activateWindow();
    host->setFocus();
}

// The host goes back under the parent recorded at open, at the saved geometry, before the
// full-screen window is destroyed; when either is gone only the window is destroyed.
void LeaveRealFullScreen() {
    QWidget* host = PlayerHost;
    if (host && PlayerHostParent) {
        host->setParent(PlayerHostParent);
        host->setGeometry(PlayerHostRect);
        host->show();
        host->update();
    }
    FullScreenHolder.reset();
}

} // namespace

// Decided by the host's actual parent rather than by a flag.
bool PlayerHostIsFullScreen() {
    return FullScreenHolder && PlayerHost && PlayerHost->parentWidget() == FullScreenHolder.get();
}

// The shared state is reset before the engine is chosen, so a failed open leaves ActivePlayerType
// set with no engine behind it, and the later operations find no control or handle and do nothing.
bool PlayerOpen(PlayerType type, QWidget* host, const std::string& url,
                PlayerStatusHandler statusCallback, PlayerEventRecord* eventRecord,
                bool showErrors) {
    if (!HostHasWindow(host))
        return false;
    ActivePlayerType = type;
    PlayerStatusCallback = std::move(statusCallback);
    PlayerHandle = 0;
    PlayerVolumeLevel = 0;
    PlayerHost = host;
    PlayerHostParent = host->parentWidget();
    switch (type) {
    case kPlayerReal:
        return OpenReal(host, url, showErrors);
    case kPlayerScp:
        return OpenScp(host, url, eventRecord, showErrors);
    default:
        return false;
    }
}

// ActivePlayerType and the host pointers stay as they are; a second close finds no engine and does
// nothing.
void PlayerClose() {
    switch (ActivePlayerType) {
    case kPlayerReal:
        if (RealControl) {
            if (PlayerHostIsFullScreen())
                LeaveRealFullScreen(); // the picture goes back before its engine goes
            RealControl->DoStop();
            delete RealControl.data();
            RealControl = nullptr;
        }
        break;
    case kPlayerScp:
        if (PlayerHandle != 0) {
            scpStop(PlayerHandle);
            scpDestroy(PlayerHandle);
            PlayerHandle = 0;
            PlayerVolumeLevel = 0;
        }
        break;
    default:
        break;
    }
}

void PlayerUpdatePosition() {
    if (ActivePlayerType == kPlayerScp && PlayerHandle != 0)
        scpUpdateMove(PlayerHandle);
}

void PlayerSetFullScreen(bool on) {
    switch (ActivePlayerType) {
    case kPlayerScp:
        if (PlayerHandle != 0)
            scpSetFullScreen(PlayerHandle, on ? -1 : 0);
        break;
    case kPlayerReal:
        if (!RealControl || !PlayerHost)
            return;
        if (on && !PlayerHostIsFullScreen())
            EnterRealFullScreen();
        else if (PlayerHostIsFullScreen())
            LeaveRealFullScreen(); // a second request to enter restores as well
        break;
    default:
        break;
    }
}

// The handle engine only takes relative steps, so the change is worked out from PlayerVolumeLevel,
// which then keeps the new level. In every case a volume of 0 also mutes and any other volume
// unmutes.
void PlayerSetVolume(int volume) {
    if (ActivePlayerType == kPlayerReal && RealControl) {
        RealControl->SetVolume(volume);
    } else if (ActivePlayerType == kPlayerScp && PlayerHandle != 0) {
        const int level = ScpLevelForVolume(volume);
        const ScpVolumeChange change = ScpVolumeChangeFor(PlayerVolumeLevel, level);
        if (change.down)
            scpVolumeDown(PlayerHandle, change.amount);
        else
            scpVolumeUp(PlayerHandle, change.amount);
        PlayerVolumeLevel = level;
    }
    PlayerSetMute(volume == 0);
}

// Does nothing when no engine of the active type is open.
void PlayerSetMute(bool mute) {
    if (ActivePlayerType == kPlayerReal && RealControl)
        RealControl->SetMute(mute);
    else if (ActivePlayerType == kPlayerScp && PlayerHandle != 0)
        mute ? scpMute(PlayerHandle) : scpUnMute(PlayerHandle);
}

} // namespace quendra
