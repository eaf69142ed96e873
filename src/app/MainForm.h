// TfrmMain: the main window. Filter panel on the left, the channel grid with
// its own scroll bar on the right, tool bar above and status bar below. The
// window opens small and grows to its stored size after its first showing.
#pragma once

#include "ChannelQuery.h"
#include "foundation/ui/ProjectForms.h"

#include <array>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QListWidget;
class QMenu;
class QScrollBar;
class QSplitter;
class QToolBar;

namespace quendra {

class TChannelGrid;
class TStatusPanels;

class TfrmMain : public TProgramForm {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    // Controls, by their designed names.
    QToolBar* tbMain = nullptr;
    QAction* btnUpdate = nullptr;
    QAction* btnSkin = nullptr;
    QAction* btnAbout = nullptr;
    QSplitter* splStreams = nullptr;
    QFrame* pnlLeft = nullptr;
    QComboBox* cmbFilterGroup = nullptr;
    QListWidget* lbGroupItems = nullptr;
    QFrame* pnlRight = nullptr;
    TChannelGrid* grdChannels = nullptr;
    QScrollBar* sbGrid = nullptr;
    TStatusPanels* sbMain = nullptr;
    QMenu* pmSkin = nullptr;
    QActionGroup* pmSkinGroup = nullptr;
    QMenu* pmStream = nullptr;
    QAction* miStreamRun = nullptr;
    QAction* miStreamSite = nullptr;
    QAction* miFavorite = nullptr;
    TChannelQuery* quMain = nullptr;
    std::array<QIcon, 4> ilStreams;

    int TargetWidth = 0;
    int TargetHeight = 0;
    std::string BaseSQL;
    std::string OrderBySQL;
    std::vector<int> FilterGroupIds;

    // Filter panel.
    void LoadFilterGroups();
    void cmbFilterGroupChange();
    void lbGroupItemsClick();

    // Channel list and status bar.
    void quMainAfterOpen();
    void quMainAfterScroll();
    QString GroupItemName(int filterGroup);
    QString PlayerLabel();

    // Layout and skin.
    void ApplyMainSkin();
    void LayoutPanels();
    void SyncScrollBar();
    void sbGridChange(int position);
    void GrowToTarget(); // the after-show growth

public slots:
    void miStreamRunClick();
    void btnUpdateClick();
    void btnSkinClick();
    void miOptionsSkinClick(QAction* entry);
    void btnAboutClick();
    void miStreamSiteClick();
    void miFavoriteClick();

protected:
    void FormShow() override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildDesign();
    void BuildToolBar();
    void BuildFilterPanel();
    void BuildChannelPanel();
    void BuildMenus();
    void FormCreate();
    void grdChannelsExit();

    bool growing_ = false;
};

} // namespace quendra
