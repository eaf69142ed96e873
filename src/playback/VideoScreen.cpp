/*
 * A video window that plays one catalog stream in a black panel between a foldable toolbar and a
 * status line. ShowVideoScreen creates the single window, tracked in ActiveVideoScreen, or
 * retargets it to a new address; either way WM_AFTERSHOW leads to AfterShow, which grows the
 * window and calls OpenStream. Opening and Closing guard the opens and closes that pump events,
 * and NeedOpen records that no engine is open. Engine messages reach the panel, where
 * VideoPanelProc hands them to VideoPanelEvent, which turns them into status texts.
 */
#include "playback/VideoScreen.h"

#include "foundation/Msg.h"
#include "foundation/Settings.h"
#include "foundation/ui/Desktop.h"
#include "playback/FoldPanel.h"
#include "playback/Players.h"
#include "playback/StatusTexts.h"
#include "playback/ToolbarImages.h"
#include "playback/VideoLayout.h"
#include "playback/VideoSurface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace quendra {

// Guarded pointer: it becomes null when the window is deleted, and closeEvent clears it on an
// accepted close, so the next ShowVideoScreen builds a new window.
QPointer<TfrmVideoScreen> ActiveVideoScreen;

namespace {

constexpr int kDesignClientWidth = 456;
constexpr int kDesignClientHeight = 348;
constexpr int kToolbarHeight = 68;
constexpr int kStatusBarHeight = 19;
// Volume slider range; VolumePercentFromPosition maps 0 to 40 onto 0 to 100 percent, and the
// default position is 20.
constexpr int kVolumeMaximum = 40;

// Stands for the system hot key: posted to the window with the key pressed.
const QEvent::Type WM_HOTKEY = static_cast<QEvent::Type>(QEvent::registerEventType());

class HotKeyEvent : public QEvent {
public:
    explicit HotKeyEvent(int key) : QEvent(WM_HOTKEY), key(key) {}
    int key;
};

// While installed on the application, Escape anywhere in it reaches the
// window as a hot key and nowhere else.
class EscapeHotKey : public QObject {
public:
    explicit EscapeHotKey(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~EscapeHotKey() override { qApp->removeEventFilter(this); }

protected:
    // Returning true swallows every Escape press in the application; the event is posted, so the
    // window handles it after the filter returns.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        if (window_)
            QCoreApplication::postEvent(window_, new HotKeyEvent(Qt::Key_Escape));
        return true;
    }

private:
    QPointer<QWidget> window_;
};

// Stands for the host panel's replaced window procedure.
class VideoPanelProc : public QObject {
public:
    explicit VideoPanelProc(TfrmVideoScreen* screen) : QObject(screen), screen_(screen) {}

protected:
    // Every event of the host panel passes VideoPanelEvent first; true stops it there. Parented to
    // the screen, the filter goes with the window.
    bool eventFilter(QObject*, QEvent* event) override { return screen_->VideoPanelEvent(event); }

private:
    TfrmVideoScreen* screen_;
};

QToolButton* AddToolButton(QToolBar* bar, const QString& hint, int image) {
    auto* button = new QToolButton(bar);
    button->setToolTip(hint);
    button->setIcon(ToolbarImage(image));
    button->setIconSize(QSize(31, 31));
    button->setFixedSize(38, 37);
    // Buttons never take keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

} // namespace

TfrmVideoScreen::TfrmVideoScreen(QWidget* owner)
    : TProgramForm(owner,
                   FormDesign{"frmVideoScreen", "Video Screen",
                              QRect(0, 0, kDesignClientWidth, kDesignClientHeight)},
                   FormPlacement::CreateWithPlacement(false, false)) {
    // A small minimum while the window animates; AfterShow raises it once ready.
    setMinimumSize(130, 50);
    BuildControls();
}

TfrmVideoScreen::~TfrmVideoScreen() {
    // A window that goes without its close (the program ends) still lets its
    // engine go first, while the host panel exists.
    if (!NeedOpen && PlayerHost == pnlVideo)
        PlayerClose();
    if (ActiveVideoScreen == this)
        ActiveVideoScreen = nullptr;
}

void TfrmVideoScreen::BuildControls() {
    BuildToolbar();
    BuildVideoAndStatus();
    ConnectEvents();
    LayoutFrame();
}

void TfrmVideoScreen::BuildToolbar() {
    pnlToolbar = new TFoldPanel("Setup", kToolbarHeight, this);
    pnlToolbar->setObjectName("pnlToolbar");
    auto* row = new QHBoxLayout(pnlToolbar->Body());
    row->setContentsMargins(2, 2, 6, 2);
    suiToolBar1 = new QToolBar(pnlToolbar->Body());
    suiToolBar1->setIconSize(QSize(31, 31));
    btnBigger = AddToolButton(suiToolBar1, "Bigger", 0);
    btnSmaller = AddToolButton(suiToolBar1, "Smaller", 1);
    suiToolBar1->addSeparator();
    btnFitToWindow = AddToolButton(suiToolBar1, "Fit To Window", 2);
    btnFitToWindow->setCheckable(true);
    suiToolBar1->addSeparator();
    btnFullScreen = AddToolButton(suiToolBar1, "Full Screen", 3);
    row->addWidget(suiToolBar1);
    row->addStretch();
    Label1 = new QLabel("Volume:", pnlToolbar->Body());
    row->addWidget(Label1);
    tbVolume = new QSlider(Qt::Horizontal, pnlToolbar->Body());
    tbVolume->setObjectName("tbVolume");
    tbVolume->setToolTip("Volume control");
    tbVolume->setRange(0, kVolumeMaximum);
    tbVolume->setValue(kVolumeMaximum / 2);
    tbVolume->setPageStep(4);
    tbVolume->setSingleStep(1);
    tbVolume->setTickInterval(4);
    tbVolume->setTickPosition(QSlider::TicksBelow);
    tbVolume->setFixedWidth(120);
    row->addWidget(tbVolume);
}

void TfrmVideoScreen::BuildVideoAndStatus() {
    pnlVideo = new QWidget(this);
    pnlVideo->setObjectName("pnlVideo");
    // The panel starts at 300 x 225, which ShowVideoScreen reads as the 100 % size, and stays
    // hidden until an open succeeds.
    pnlVideo->setAttribute(Qt::WA_StyledBackground);
    pnlVideo->setStyleSheet("background-color: black;");
    pnlVideo->setGeometry(80, 96, 300, 225);
    MakeHostPanel(pnlVideo);
    pnlVideo->hide();

    sbMain = new QWidget(this);
    sbMain->setObjectName("sbMain");
    sbMain->setProperty("statusBar", true);
    sbMain->setAttribute(Qt::WA_StyledBackground);
    statusPanel_ = new QLabel(sbMain);
    statusPanel_->setGeometry(0, 0, 500, kStatusBarHeight);
}

void TfrmVideoScreen::ConnectEvents() {
    // Folding or unfolding the toolbar changes the video area, so the panel is laid out again.
    connect(pnlToolbar, &TFoldPanel::Resized, this, [this] { FormResize(); });
    connect(btnBigger, &QToolButton::clicked, this, &TfrmVideoScreen::btnBiggerClick);
    connect(btnSmaller, &QToolButton::clicked, this, &TfrmVideoScreen::btnSmallerClick);
    connect(btnFitToWindow, &QToolButton::clicked, this, &TfrmVideoScreen::btnFitToWindowClick);
    connect(btnFullScreen, &QToolButton::clicked, this, &TfrmVideoScreen::btnFullScreenClick);
    connect(tbVolume, &QSlider::valueChanged, this, &TfrmVideoScreen::tbVolumeChange);
    // Leaving the application leaves full screen.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    LeaveFullScreenIfActive();
            });
}

// The toolbar across the top and the status bar across the bottom.
void TfrmVideoScreen::LayoutFrame() {
    pnlToolbar->setGeometry(0, 0, width(), pnlToolbar->height());
    sbMain->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

QString TfrmVideoScreen::StatusText() const {
    return statusPanel_->text();
}

void TfrmVideoScreen::SetStatus(const std::string& text) {
    statusPanel_->setText(QString::fromStdString(text));
    // Emits the text as the label now holds it.
    emit StatusChanged(statusPanel_->text());
}

void TfrmVideoScreen::ShowPlayerStatus(const std::string& text) {
    SetStatus(PlayerStatusDisplay(text, StreamURL));
}

void TfrmVideoScreen::ShowPlayerEvent() {
    if (auto text = EngineTextForEvent(PlayerEvent.EventCode, PlayerEvent.EventParam))
        ShowPlayerStatus(*text);
}

void TfrmVideoScreen::StartSmall() {
    resize(100, 100); // the minimum width makes it 130 x 100
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centred on the primary screen's available area, so the opening animation grows from the
        // middle.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmVideoScreen::FormShow() {
    // Deferred: AfterShow runs from the event loop once the show has been handled.
    PostWindowMessage(this, WM_AFTERSHOW);
}

bool TfrmVideoScreen::event(QEvent* event) {
    if (event->type() == WM_AFTERSHOW) {
        AfterShow();
        return true;
    }
    if (event->type() == WM_HOTKEY) {
        HotKeyPressed(static_cast<HotKeyEvent*>(event)->key);
        return true;
    }
    return TProgramForm::event(event);
}

// The opening animation: the window grows around its centre to its designed
// size, then the stream opens.
void TfrmVideoScreen::AfterShow() {
    // Each step pumps events, which can delete the window; the guard ends the loop then. The
    // geometry is read back after each step because the window system may adjust it. Example: from
    // 130 x 100 toward 456 x 348, the height stops at 360 after 13 steps while the width goes on
    // to 470 after 17.
    QPointer<TfrmVideoScreen> self(this);
    PanelRect frame{x(), y(), width(), height()};
    while (GrowTowardDesign(frame, DesignWidth, DesignHeight)) {
        setGeometry(frame.left, frame.top, frame.width, frame.height);
        QCoreApplication::processEvents();
        if (!self)
            return;
        frame = PanelRect{x(), y(), width(), height()};
    }
    if (!Ready) {
        Ready = true;
        // Once ready the window refuses sizes below this; before, any size goes.
        setMinimumSize(ScaleByDPI(462), ScaleByDPI(354));
    }
    // Runs after every WM_AFTERSHOW; OpenStream returns at once unless an open is needed.
    OpenStream();
}

void TfrmVideoScreen::OpenStream() {
    if (!NeedOpen || openInProgress_)
        return; // a second open while one is under way is dropped
    QPointer<TfrmVideoScreen> self(this);
    Opening = true;
    openInProgress_ = true;
    // A copy: ShowVideoScreen may change StreamURL while PlayerOpen pumps events, and the
    // comparison below detects it.
    const std::string url = StreamURL;
    SetStatus(OpeningStatusText(url));
    // Lets the status text paint before the open blocks.
    QCoreApplication::processEvents();
    const bool opened = self && PlayerOpen(
                                    StreamPlayerType, pnlVideo, url,
                                    [self](const std::string& text) {
                                        if (self)
                                            self->ShowPlayerStatus(text);
                                    },
                                    &PlayerEvent, true);
    if (!self)
        return;
    Opening = false;
    openInProgress_ = false;
    const bool channelChanged = StreamURL != url; // a new channel came while it opened
    if (opened) {
        pnlVideo->show();
        tbVolumeChange();
        NeedOpen = false;
        // The stream opened was the old channel: it is closed, which sets NeedOpen again, and
        // another WM_AFTERSHOW opens the new one.
        if (channelChanged) {
            CloseStream();
            PostWindowMessage(this, WM_AFTERSHOW);
        }
    } else if (channelChanged) {
        PostWindowMessage(this, WM_AFTERSHOW);
    } else {
        // A failed open of the current channel closes the window; Opening is already false, so
        // closeEvent accepts.
        Closing = false;
        close();
    }
}

void TfrmVideoScreen::CloseStream() {
    // Guards against a second close while this one pumps events.
    if (Closing)
        return;
    Closing = true;
    QPointer<TfrmVideoScreen> self(this);
    if (hotKey_) { // the picture comes back before its engine goes
        PlayerSetFullScreen(false);
        UnregisterEscapeHotKey();
    }
    SetStatus(kClosingStatusText);
    // Paints the closing text before the engine goes.
    QCoreApplication::processEvents();
    if (!self)
        return;
    PlayerClose();
    Closing = false;
    // The next AfterShow opens StreamURL again.
    NeedOpen = true;
}

void TfrmVideoScreen::closeEvent(QCloseEvent* event) {
    // Closes are refused while an open or a close is under way, including the first open, for
    // which ShowVideoScreen sets Opening.
    if (Opening || Closing) {
        event->ignore();
        return;
    }
    CloseStream();
    event->accept();
    // Deleted after the close; clearing ActiveVideoScreen now lets CloseVideoScreen see the close
    // as done.
    setAttribute(Qt::WA_DeleteOnClose);
    if (ActiveVideoScreen == this)
        ActiveVideoScreen = nullptr;
}

int TfrmVideoScreen::VideoAreaTop() const {
    return pnlToolbar->y() + pnlToolbar->height();
}

int TfrmVideoScreen::VideoAreaHeight() const {
    // The height between the toolbar's bottom and the status bar's top.
    return sbMain->y() - VideoAreaTop();
}

int TfrmVideoScreen::ZoomedWidth(double zoom) const {
    return ZoomedSize(BaseVideoWidth, zoom);
}

int TfrmVideoScreen::ZoomedHeight(double zoom) const {
    return ZoomedSize(BaseVideoHeight, zoom);
}

void TfrmVideoScreen::resizeEvent(QResizeEvent* event) {
    TProgramForm::resizeEvent(event);
    LayoutFrame();
    FormResize();
}

void TfrmVideoScreen::FormResize() {
    if (!PlayerHostIsFullScreen()) { // the full-screen picture keeps the screen
        VideoLayoutInput in;
        in.clientWidth = width();
        in.videoAreaTop = VideoAreaTop();
        in.videoAreaHeight = VideoAreaHeight();
        in.baseWidth = BaseVideoWidth;
        in.baseHeight = BaseVideoHeight;
        in.zoom = Zoom;
        in.fitToWindow = btnFitToWindow->isChecked();
        in.fitMargin = ScaleByDPI(10);
        // Example: 456 wide, an area 250 high, fit off and zoom 100 give a 300 x 225 panel at left
        // 78 and 12 below the area's top.
        const PanelRect r = VideoPanelRect(in);
        pnlVideo->setGeometry(r.left, r.top, r.width, r.height);
    }
    // The engine follows the panel's new place; minimising leaves full screen.
    PlayerUpdatePosition();
    if (isMinimized())
        LeaveFullScreenIfActive();
}

void TfrmVideoScreen::moveEvent(QMoveEvent* event) {
    TProgramForm::moveEvent(event);
    PlayerUpdatePosition();
}

void TfrmVideoScreen::changeEvent(QEvent* event) {
    TProgramForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        LeaveFullScreenIfActive();
}

void TfrmVideoScreen::btnBiggerClick() {
    // A zoom step turns fit-to-window off, since fitting ignores the zoom.
    btnFitToWindow->setChecked(false);
    // Example: base 225 in an area 240 high: 110 % gives about 248, not below 240, so the zoom
    // stays at 100.
    Zoom = ZoomAfterBigger(Zoom, BaseVideoHeight, VideoAreaHeight());
    FormResize();
}

void TfrmVideoScreen::btnSmallerClick() {
    btnFitToWindow->setChecked(false);
    Zoom = ZoomAfterSmaller(Zoom);
    FormResize();
}

void TfrmVideoScreen::btnFitToWindowClick() {
    FormResize();
}

void TfrmVideoScreen::btnFullScreenClick() {
    // Escape is caught before the picture covers the screen.
    RegisterEscapeHotKey();
    PlayerSetFullScreen(true);
}

void TfrmVideoScreen::HotKeyPressed(int key) {
    if (key != Qt::Key_Escape)
        return;
    // Reached by Escape and by LeaveFullScreenIfActive: the picture returns to the panel and
    // Escape is released.
    PlayerSetFullScreen(false);
    UnregisterEscapeHotKey();
}

void TfrmVideoScreen::RegisterEscapeHotKey() {
    // A second registration keeps the one filter.
    if (!hotKey_)
        hotKey_ = std::make_unique<EscapeHotKey>(this);
}

void TfrmVideoScreen::UnregisterEscapeHotKey() {
    hotKey_.reset();
}

void TfrmVideoScreen::LeaveFullScreenIfActive() {
    if (PlayerHostIsFullScreen())
        QCoreApplication::postEvent(this, new HotKeyEvent(Qt::Key_Escape));
}

void TfrmVideoScreen::tbVolumeChange() {
    // Before Ready nothing is applied or saved, so restoring the saved position in ShowVideoScreen
    // does not write it back; OpenStream applies it once the stream is open.
    if (!Ready)
        return;
    const int position = tbVolume->value();
    PlayerSetVolume(VolumePercentFromPosition(position, tbVolume->maximum()));
    // Position 0 mutes as well as setting 0 percent; the raw position is what is saved.
    PlayerSetMute(position == 0);
    WriteSettingInt("Video", "Volume", position);
}

// What reaches the host panel: it never closes, it leaves full screen when
// it loses the focus, and it carries the handle engine's messages.
bool TfrmVideoScreen::VideoPanelEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        return true;
    case QEvent::FocusOut:
        LeaveFullScreenIfActive();
        // False lets the panel handle the focus loss too.
        return false;
    default:
        break;
    }
    if (event->type() == WM_PLAYER_NOTIFY) {
        // Without an open engine there is no handle, and the notice is dropped.
        if (PlayerHandle != 0)
            scpHandleGraphEvent(PlayerHandle);
        return true;
    }
    if (event->type() == WM_PLAYER_EVENT) {
        // PlayerEvent is the record given to PlayerOpen, filled before this event is sent.
        ShowPlayerEvent();
        return true;
    }
    return false;
}

void ShowVideoScreen(PlayerType type, const std::string& channelName, const std::string& url) {
    if (type == kPlayerNone) {
        ShowError("Player Type not selected!");
        return;
    }
    if (TfrmVideoScreen* screen = ActiveVideoScreen) {
        if (screen->StreamURL != url) {
            if (!screen->Opening)
                screen->CloseStream(); // an open under way picks the change up itself
            screen->SetFormCaption(QString::fromStdString(channelName));
            screen->StreamPlayerType = type;
            screen->StreamURL = url;
        }
        screen->show();
        screen->raise();
        screen->activateWindow();
        // Reopens through AfterShow when the old stream was closed; otherwise the open check finds
        // nothing to do.
        PostWindowMessage(screen, WM_AFTERSHOW);
        return;
    }
    auto* screen = new TfrmVideoScreen(nullptr);
    ActiveVideoScreen = screen;
    screen->CloseOnEscape = false;
    screen->NeedOpen = true;
    // Opening stays set until the first open ends, so the window cannot be closed before then.
    screen->Opening = true;
    screen->Closing = false;
    screen->StreamPlayerType = type;
    // The panel's filter is owned by the screen and goes with it.
    screen->pnlVideo->installEventFilter(new VideoPanelProc(screen));
    screen->StreamURL = url;
    screen->SetFormCaption(QString::fromStdString(channelName));
    screen->Ready = false;
    screen->Zoom = 100;
    // Base and design sizes are taken before StartSmall shrinks the window: the 300 x 225 panel
    // and the window's designed size.
    screen->BaseVideoWidth = screen->pnlVideo->width();
    screen->BaseVideoHeight = screen->pnlVideo->height();
    screen->DesignWidth = screen->width();
    screen->DesignHeight = screen->height();
    screen->StartSmall();
    // Restored before Ready, so the slider moves without applying or saving.
    screen->tbVolume->setValue(ReadSettingInt("Video", "Volume", screen->tbVolume->maximum() / 2));
    screen->show();
}

bool CloseVideoScreen() {
    if (!ActiveVideoScreen)
        return true;
    ActiveVideoScreen->close();
    // closeEvent clears ActiveVideoScreen when it accepts, while deletion waits for the event
    // loop, so false means the close was refused.
    return ActiveVideoScreen.isNull();
}

} // namespace quendra
