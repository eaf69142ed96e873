/*
 * Builds the main window's controls in code and joins their signals to its handlers; those of the
 * filter list, the grid scroll bar, the grid and the channel query run through GuardHandler. The
 * constructor builds the design and then runs FormCreate. FormCreate opens the database, reads the
 * stored skin, notes the window's size as TargetWidth and TargetHeight, and shrinks a normal
 * window to the start rectangle. FormShow applies the skin, loads the filter groups and posts
 * WM_AFTERSHOW, which event() answers with GrowToTarget. Closing shuts the video window first,
 * then the channel query and the connection.
 */
#include "MainForm.h"

#include "ChannelFilters.h"
#include "ChannelGrid.h"
#include "GrowthSteps.h"
#include "StatusPanels.h"
#include "StreamIcons.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/CurrentSkin.h"
#include "foundation/Settings.h"
#include "foundation/ui/MessageBoxes.h"
#include "foundation/ui/WindowMessages.h"
#include "playback/VideoScreen.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

// The window's designed size; the splitter's starting sizes are derived from the width.
constexpr int kDesignedWidth = 624, kDesignedHeight = 405;

const FormDesign kMainDesign{"frmMain", "Quendra", QRect(0, 0, kDesignedWidth, kDesignedHeight)};

struct SkinEntry {
    const char* name;
    const char* caption;
    int style;
};
// One checkable pmSkin entry per skin. The style goes into the action's data and is matched
// against CurrentSkin in FormCreate.
constexpr SkinEntry kSkinEntries[] = {{"MacOS1", "Mac OS", MacOS},
                                      {"WinXP1", "Win XP", WinXP},
                                      {"DeepBlue1", "Deep Blue", DeepBlue},
                                      {"Protein1", "Protein", Protein},
                                      {"BlueGlass1", "Blue Glass", BlueGlass}};

} // namespace

// The controls must exist before FormCreate, which checks a skin action and moves the window.
TfrmMain::TfrmMain(QWidget* owner) : TProgramForm(owner, kMainDesign) {
    BuildDesign();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildDesign() {
    // Below the 150 x 100 start rectangle, so the shrunk window is allowed.
    setMinimumSize(130, 50);
    quMain = new TChannelQuery(this);
    quMain->setObjectName("quMain");
    // Built before BuildMenus, which takes the pop-up menu's images from it.
    ilStreams = MakeStreamIcons();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window may be smaller than its controls want, while it grows.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The panels must exist before the splitter adopts them. BuildChannelPanel hooks the grid to
    // pmStream before BuildMenus creates it, which works because the lambda reads pmStream only at
    // click time.
    BuildToolBar();
    BuildFilterPanel();
    BuildChannelPanel();
    BuildMenus();
    splStreams = new QSplitter(Qt::Horizontal, this);
    splStreams->setObjectName("splStreams");
    splStreams->setHandleWidth(3);
    splStreams->setChildrenCollapsible(false);
    splStreams->addWidget(pnlLeft);
    splStreams->addWidget(pnlRight);
    // Only the channel panel takes extra width when the window grows; the filter panel keeps its
    // own.
    splStreams->setStretchFactor(0, 0);
    splStreams->setStretchFactor(1, 1);
    // 206 for the filter panel; the rest of the designed width, less the 3-pixel handle, goes to
    // the channels: 624 - 206 - 3 = 415.
    splStreams->setSizes({206, kDesignedWidth - 206 - 3});
    // Column and status-panel widths follow the filter panel's width, so they are redone whenever
    // the handle moves.
    connect(splStreams, &QSplitter::splitterMoved, this, [this] { LayoutPanels(); });
    sbMain = new TStatusPanels(this);
    layout->addWidget(tbMain);
    layout->addWidget(splStreams, 1);
    layout->addWidget(sbMain);
}

void TfrmMain::BuildToolBar() {
    tbMain = new QToolBar(this);
    tbMain->setObjectName("tbMain");
    tbMain->setMovable(false);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addButton = [this](const char* name, const char* caption, const char* hint) {
        QAction* action = tbMain->addAction(caption);
        action->setObjectName(name);
        action->setToolTip(hint);
        // The tool button gets the same object name as its action, so name-based styles and
        // lookups find the widget.
        tbMain->widgetForAction(action)->setObjectName(name);
        return action;
    };
    btnUpdate = addButton("btnUpdate", "Update", "Update channels list from internet");
    tbMain->addSeparator();
    btnSkin = addButton("btnSkin", "Skin", "");
    tbMain->addSeparator();
    btnAbout = addButton("btnAbout", "About", "Show About Box");
    connect(btnUpdate, &QAction::triggered, this, &TfrmMain::btnUpdateClick);
    connect(btnSkin, &QAction::triggered, this, &TfrmMain::btnSkinClick);
    connect(btnAbout, &QAction::triggered, this, &TfrmMain::btnAboutClick);
}

void TfrmMain::BuildFilterPanel() {
    pnlLeft = new QFrame(this);
    pnlLeft->setObjectName("pnlLeft");
    pnlLeft->setMinimumWidth(0);
    auto* layout = new QVBoxLayout(pnlLeft);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    cmbFilterGroup = new QComboBox(pnlLeft);
    cmbFilterGroup->setObjectName("cmbFilterGroup");
    cmbFilterGroup->setEditable(false);
    cmbFilterGroup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lbGroupItems = new QListWidget(pnlLeft);
    lbGroupItems->setObjectName("lbGroupItems");
    // The list keeps its items sorted by text, whatever order they are added in.
    lbGroupItems->setSortingEnabled(true);
    lbGroupItems->verticalScrollBar()->setObjectName("sbFilter");
    lbGroupItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(cmbFilterGroup);
    layout->addWidget(lbGroupItems, 1);
    // activated fires only on a user's choice, so setting the index from code does not run
    // cmbFilterGroupChange.
    connect(cmbFilterGroup, &QComboBox::activated, this,
            [this] { GuardHandler([this] { cmbFilterGroupChange(); }); });
    // A mouse click makes the item current before it selects it, so the list
    // is reopened once the selection itself has changed (click or keyboard).
    connect(lbGroupItems, &QListWidget::itemSelectionChanged, this,
            [this] { GuardHandler([this] { lbGroupItemsClick(); }); });
}

void TfrmMain::BuildChannelPanel() {
    pnlRight = new QFrame(this);
    pnlRight->setObjectName("pnlRight");
    auto* layout = new QHBoxLayout(pnlRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grdChannels = new TChannelGrid(quMain, pnlRight);
    grdChannels->setObjectName("grdChannels");
    grdChannels->setContextMenuPolicy(Qt::CustomContextMenu);
    sbGrid = new QScrollBar(Qt::Vertical, pnlRight);
    sbGrid->setObjectName("sbGrid");
    sbGrid->setFixedWidth(16);
    // Hidden until SyncScrollBar finds an open channel query that is not at its end.
    sbGrid->setVisible(false);
    layout->addWidget(grdChannels, 1);
    layout->addWidget(sbGrid);
    // The bar's value is a record number, since SyncScrollBar sets the range 1 to RecordCount.
    connect(sbGrid, &QScrollBar::valueChanged, this,
            [this](int position) { GuardHandler([&] { sbGridChange(position); }); });
    connect(quMain, &TChannelQuery::AfterOpen, this,
            [this] { GuardHandler([this] { quMainAfterOpen(); }); });
    connect(quMain, &TChannelQuery::AfterScroll, this,
            [this] { GuardHandler([this] { quMainAfterScroll(); }); });
    connect(grdChannels, &TChannelGrid::Exited, this,
            [this] { GuardHandler([this] { grdChannelsExit(); }); });
    // A double-click starts the stream the same way as the Run menu entry.
    connect(grdChannels, &QAbstractItemView::doubleClicked, this, &TfrmMain::miStreamRunClick);
    connect(grdChannels, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The request gives a point in viewport coordinates; popup needs screen coordinates.
        pmStream->popup(grdChannels->viewport()->mapToGlobal(at));
    });
}

void TfrmMain::BuildMenus() {
    pmSkin = new QMenu(this);
    pmSkin->setObjectName("pmSkin");
    // Exclusive: checking one skin unchecks the others.
    pmSkinGroup = new QActionGroup(pmSkin);
    pmSkinGroup->setExclusive(true);
    for (const SkinEntry& entry : kSkinEntries) {
        QAction* action = pmSkin->addAction(entry.caption);
        action->setObjectName(entry.name);
        action->setCheckable(true);
        action->setData(entry.style);
        // MacOS is checked until FormCreate checks the stored skin. If the stored value matches no
        // entry, MacOS stays checked.
        action->setChecked(entry.style == MacOS);
        pmSkinGroup->addAction(action);
    }
    connect(pmSkinGroup, &QActionGroup::triggered, this, &TfrmMain::miOptionsSkinClick);

    pmStream = new QMenu(this);
    pmStream->setObjectName("pmStream");
    // Icons 0 to 2 of ilStreams: run, web site, add to favorites.
    miStreamRun = pmStream->addAction(ilStreams[0], "Run");
    miStreamRun->setObjectName("miStreamRun");
    miStreamSite = pmStream->addAction(ilStreams[1], "Go to channel website");
    miStreamSite->setObjectName("miStreamSite");
    miFavorite = pmStream->addAction(ilStreams[2], "Add to Favorites");
    miFavorite->setObjectName("miFavorite");
    connect(miStreamRun, &QAction::triggered, this, &TfrmMain::miStreamRunClick);
    connect(miStreamSite, &QAction::triggered, this, &TfrmMain::miStreamSiteClick);
    connect(miFavorite, &QAction::triggered, this, &TfrmMain::miFavoriteClick);
}

void TfrmMain::FormCreate() {
    SkinLockWindow = this;
    FilterGroupIds.clear();
    CloseOnEscape = false;
    InitDatabase();
    BaseSQL = kBaseSQL;
    OrderBySQL = kOrderBySQL;
    // WinXP when no skin is stored.
    CurrentSkin = ReadSettingInt("Common", "Skin", WinXP);
    CurrentSkinFile = ReadSettingString("Common", "SkinFile", "");
    // Shows the stored skin as the checked menu entry.
    for (QAction* entry : pmSkinGroup->actions()) {
        if (entry->data().toInt() == CurrentSkin) {
            entry->setChecked(true);
            break;
        }
    }
    // The rectangle the window was placed at is the size it grows back to.
    const QRect full = WindowRect();
    TargetWidth = full.width();
    TargetHeight = full.height();
    // A maximised or minimised window keeps its size and is not shrunk; GrowToTarget checks the
    // state again.
    if (WindowState() == FormWindowState::Normal)
        MoveWindow(ShrunkForGrowth(full));
}

// A failing step is reported and the next one still runs: a broken theme file
// must not leave the window without its channel list.
void TfrmMain::FormShow() {
    GuardHandler([this] { ApplyMainSkin(); });
    DeferFormSkin = false;
    GuardHandler([this] { LoadFilterGroups(); });
    // Posted, not called, so the growth starts only once the event loop has dealt with the
    // window's showing.
    PostWindowMessage(this, WM_AFTERSHOW);
}

bool TfrmMain::event(QEvent* event) {
    if (event->type() == WM_AFTERSHOW) {
        GrowToTarget();
        return true;
    }
    if (event->type() == WM_FOCUSGRID) {
        grdChannels->setFocus();
        return true;
    }
    return TProgramForm::event(event);
}

// The window ends at its target even when the window system refuses a size:
// the steps are computed, not read back from the window.
void TfrmMain::GrowToTarget() {
    // growing_ stops a second WM_AFTERSHOW, delivered through processEvents below, from starting a
    // nested growth.
    if (WindowState() != FormWindowState::Normal || growing_)
        return;
    growing_ = true;
    // If processEvents deletes the window, the QPointer turns null, and no member is touched after
    // that.
    QPointer<TfrmMain> self(this);
    for (const QRect& step : GrowthSteps(WindowRect(), QSize(TargetWidth, TargetHeight))) {
        MoveWindow(step);
        // Lets the window repaint at each step so the growth is seen; user input is handled here
        // too.
        QCoreApplication::processEvents();
        // Stops when the window was deleted, hidden, maximised or minimised during the step.
        if (!self || !isVisible() || WindowState() != FormWindowState::Normal)
            break;
    }
    // The flag of a deleted window must not be written.
    if (self)
        growing_ = false;
}

// A video window that refuses to close (it is opening or closing a stream)
// still uses the catalog's connection, which is then left open; the program
// ends all the same.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (CloseVideoScreen()) {
        FilterGroupIds.clear();
        // The query is closed before the connection it reads from.
        quMain->Close();
        if (DbConnection)
            DbConnection->Close();
    } else {
        // Queued, so quit runs after this close event has finished.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // Accepted in both branches: the window closes either way.
    event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    TProgramForm::resizeEvent(event);
    GuardHandler([this] {
        // Column and status-panel widths depend on the new size, and SyncScrollBar sets the bar
        // back to 1.
        LayoutPanels();
        SyncScrollBar();
    });
}

void TfrmMain::grdChannelsExit() {
    // An edit still open in the query is posted when the grid is left, so it is not dropped.
    if (quMain->State() == DatasetState::Edit)
        quMain->Post();
}

} // namespace quendra
