// The video window: one channel at a time in a black host panel, with zoom,
// fit to window, full screen (left by Escape), a stored volume and a status
// bar that says what the engine does. At most one exists (ActiveVideoScreen).
#pragma once

#include "foundation/ui/ProjectForms.h"
#include "playback/PlayerTypes.h"

#include <QPointer>

#include <memory>
#include <string>

class QLabel;
class QSlider;
class QToolBar;
class QToolButton;

namespace quendra {

class TFoldPanel;

class TfrmVideoScreen : public TProgramForm {
    Q_OBJECT
public:
    explicit TfrmVideoScreen(QWidget* owner);
    ~TfrmVideoScreen() override;

    TFoldPanel* pnlToolbar;
    QToolBar* suiToolBar1;
    QToolButton* btnBigger;
    QToolButton* btnSmaller;
    QToolButton* btnFitToWindow;
    QToolButton* btnFullScreen;
    QLabel* Label1;
    QSlider* tbVolume;
    QWidget* pnlVideo;
    QWidget* sbMain;

    bool Opening = false;
    bool Closing = false;
    bool Ready = false;
    bool NeedOpen = false;
    int DesignWidth = 0;
    int DesignHeight = 0;
    int BaseVideoWidth = 0;
    int BaseVideoHeight = 0;
    PlayerType StreamPlayerType = kPlayerNone;
    std::string StreamURL;
    double Zoom = 100;
    PlayerEventRecord PlayerEvent;

    QString StatusText() const; // the text of the status bar's panel
    bool HotKeyRegistered() const { return hotKey_ != nullptr; }

    void SetStatus(const std::string& text);
    void ShowPlayerStatus(const std::string& text);
    void ShowPlayerEvent();
    void OpenStream();
    void CloseStream();
    void LeaveFullScreenIfActive();
    int VideoAreaTop() const;
    int VideoAreaHeight() const;
    int ZoomedWidth(double zoom) const;
    int ZoomedHeight(double zoom) const;

    void btnBiggerClick();
    void btnSmallerClick();
    void btnFitToWindowClick();
    void btnFullScreenClick();
    void tbVolumeChange();

    // The opening animation's start: the window at its smallest, centred.
    void StartSmall();
    // What reaches the host panel (its replaced window procedure); true
    // when the event goes no further.
    bool VideoPanelEvent(QEvent* event);

signals:
    void StatusChanged(const QString& text);

protected:
    void FormShow() override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void BuildToolbar();
    void BuildVideoAndStatus();
    void ConnectEvents();
    void LayoutFrame();
    void FormResize();
    void AfterShow();
    void HotKeyPressed(int key);
    void RegisterEscapeHotKey();
    void UnregisterEscapeHotKey();

    std::unique_ptr<QObject> hotKey_; // takes Escape application-wide while full screen
    bool openInProgress_ = false;
    QLabel* statusPanel_ = nullptr;
};

extern QPointer<TfrmVideoScreen> ActiveVideoScreen;

// Opens the video window for the channel, or gives the open window this
// channel. Player type 0 only shows "Player Type not selected!".
void ShowVideoScreen(PlayerType type, const std::string& channelName, const std::string& url);

// True when no video window remains afterwards; false while the window
// refuses to close (a stream is being opened or closed).
bool CloseVideoScreen();

} // namespace quendra
