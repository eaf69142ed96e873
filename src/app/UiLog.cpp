/*
 * Writes info lines to the quendra.ui category about the main window and the video windows.
 * AttachUiLog does nothing unless info is enabled when it runs. Otherwise it puts a GeometryLog
 * filter on the main window and connects the query's AfterOpen and AfterScroll, the favorites,
 * skin and run actions and the grid's double-click to functions that log the list, the current
 * channel, the skin and the video window. Each video window gets its filter and connections only
 * once, marked by a property. LoggingMessageHandler logs message boxes before handing them on.
 */
#include "UiLog.h"

#include "ChannelGrid.h"
#include "ChannelQuery.h"
#include "MainForm.h"
#include "StatusPanels.h"
#include "playback/VideoScreen.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QSlider>
#include <QToolBar>

namespace quendra {

// Warnings and above are on by default, so the info lines below need a logging rule.
Q_LOGGING_CATEGORY(lcUi, "quendra.ui", QtWarningMsg)

namespace {

// Bounds the list line: at most the first 100 channel names are written.
constexpr int kListedNamesCap = 100;

QString Rect(const QWidget* widget) {
    // A control that is null or not shown is logged as hidden instead of by position.
    if (!widget || !widget->isVisible())
        return "hidden";
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    // Screen x and y of the top-left corner, then width and height, comma-separated.
    return QString("%1,%2,%3,%4")
        .arg(at.x())
        .arg(at.y())
        .arg(widget->width())
        .arg(widget->height());
}

void LogMainControls(TfrmMain& main) {
    qCInfo(lcUi).noquote() << "controls main:"
                           << "window=" + Rect(&main)
                           << "btnUpdate=" + Rect(main.tbMain->widgetForAction(main.btnUpdate))
                           << "btnSkin=" + Rect(main.tbMain->widgetForAction(main.btnSkin))
                           << "btnAbout=" + Rect(main.tbMain->widgetForAction(main.btnAbout))
                           << "cmbFilterGroup=" + Rect(main.cmbFilterGroup)
                           << "lbGroupItems=" + Rect(main.lbGroupItems)
                           << "grdChannels=" + Rect(main.grdChannels->viewport());
}

void LogList(TfrmMain& main) {
    QStringList items, names;
    for (int row = 0; row < main.lbGroupItems->count(); ++row)
        items << main.lbGroupItems->item(row)->text();
    for (int row = 0; row < std::min(main.quMain->rowCount(), kListedNamesCap); ++row)
        names << main.quMain->index(row, TChannelQuery::NameColumn).data().toString();
    const QListWidgetItem* item = main.lbGroupItems->currentItem();
    qCInfo(lcUi).noquote() << "list: group=" + main.cmbFilterGroup->currentText()
                           << "| item=" + (item ? item->text() : QString())
                           << "| items=" + items.join(";") << "| channels=" + names.join(";")
                           << "| skin=" + QString::number(main.AppliedSkin());
}

void LogCurrent(TfrmMain& main) {
    QStringList panels;
    for (int panel = 0; panel < TStatusPanels::kPanelCount; ++panel)
        panels << main.sbMain->PanelText(panel);
    // At end of data there is no current record, so the name is empty.
    const QString name = main.quMain->Eof() ? QString() : main.quMain->Current().name;
    // The current row's rectangle is in viewport coordinates and is mapped to the screen like Rect
    // does.
    const QRect row = main.grdChannels->visualRect(main.grdChannels->currentIndex());
    const QPoint at = main.grdChannels->viewport()->mapToGlobal(row.topLeft());
    qCInfo(lcUi).noquote()
        << "current: " + name << "| menu=" + main.miFavorite->text()
        << "| status=" + panels.join(";")
        << QString("| row=%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(row.width()).arg(row.height());
}

void LogVideoControls(TfrmVideoScreen& screen) {
    qCInfo(lcUi).noquote() << "controls video:"
                           << "window=" + Rect(&screen) << "tbVolume=" + Rect(screen.tbVolume)
                           << "pnlVideo=" + Rect(screen.pnlVideo);
}

// Logs the controls of a window whenever it moves or changes size.
class GeometryLog : public QObject {
public:
    // Parented to the watched window, so it is destroyed along with it.
    GeometryLog(QWidget* window, std::function<void()> log)
        : QObject(window), log_(std::move(log)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Show is included so a window's first placement is logged before any move.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
            event->type() == QEvent::Show)
            log_();
        // Never consumes the event; the window still handles it.
        return false;
    }

private:
    std::function<void()> log_;
};

void FollowVideoScreen() {
    TfrmVideoScreen* screen = ActiveVideoScreen;
    if (!screen)
        return;
    qCInfo(lcUi).noquote() << "video window: title=" + screen->windowTitle()
                           << "| volume=" + QString::number(screen->tbVolume->value());
    // The title and volume are logged on every call, but the filter and connections below are
    // added only on the first call for a given window.
    if (screen->property("quendraUiLog").toBool())
        return;
    screen->setProperty("quendraUiLog", true);
    new GeometryLog(screen, [screen] { LogVideoControls(*screen); });
    QObject::connect(
        screen, &TfrmVideoScreen::StatusChanged, screen, [screen](const QString& text) {
            qCInfo(lcUi).noquote() << "video status: " + text << "| title=" + screen->windowTitle();
        });
    QObject::connect(screen->tbVolume, &QSlider::valueChanged, screen,
                     [](int value) { qCInfo(lcUi) << "video volume:" << value; });
}

} // namespace

void AttachUiLog(TfrmMain& main) {
    // Checked once, so enabling the category later does not attach anything.
    if (!lcUi().isInfoEnabled())
        return;
    // main is captured by reference. The filter and every connection below have main as parent or
    // context, so none outlives it.
    new GeometryLog(&main, [&main] { LogMainControls(main); });
    QObject::connect(main.quMain, &TChannelQuery::AfterOpen, &main, [&main] { LogList(main); });
    QObject::connect(main.quMain, &TChannelQuery::AfterScroll, &main,
                     [&main] { LogCurrent(main); });
    QObject::connect(main.miFavorite, &QAction::triggered, &main, [&main] { LogCurrent(main); });
    QObject::connect(main.pmSkinGroup, &QActionGroup::triggered, &main,
                     [&main] { qCInfo(lcUi) << "skin:" << main.AppliedSkin(); });
    // Connected after the window's own handler, and Qt calls slots in connection order, so
    // ActiveVideoScreen is read after miStreamRunClick has run.
    QObject::connect(main.miStreamRun, &QAction::triggered, &main, [] { FollowVideoScreen(); });
    QObject::connect(main.grdChannels, &QAbstractItemView::doubleClicked, &main,
                     [] { FollowVideoScreen(); });
}

MessageHandler LoggingMessageHandler(MessageHandler next) {
    return [next = std::move(next)](MessageKind kind, const std::string& text) {
        // Logs first, then forwards; with an empty next it only logs.
        qCInfo(lcUi).noquote() << (kind == MessageKind::Error ? "message Error:" : "message Info:")
                               << QString::fromStdString(text);
        if (next)
            next(kind, text);
    };
}

} // namespace quendra
