// What the user does with the main window beyond filtering: running a
// channel, the catalog update, the skin menu, the About box, a channel's web
// site and its favorite mark.
#include "MainForm.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/CurrentSkin.h"
#include "foundation/Settings.h"
#include "foundation/TextRoutines.h"
#include "foundation/ui/About.h"
#include "foundation/ui/Desktop.h"
#include "foundation/ui/MessageBoxes.h"
#include "playback/VideoScreen.h"
#include "update/ui/UpdateForm.h"

#include <QMenu>
#include <QToolBar>

#include <cstdio>

namespace quendra {

namespace {

constexpr int kPlayerFilterGroup = 1;

PlayerType ChannelPlayerType(std::int32_t streamId) {
    char sql[160];
    std::snprintf(sql, sizeof sql,
                  "SELECT TOP 1 GROUPITEM_ID FROM FILTERS WHERE STREAM_ID = %d AND "
                  "FILTERGROUP_ID = %d",
                  static_cast<int>(streamId), kPlayerFilterGroup);
    return static_cast<PlayerType>(QueryInt(sql, 0) & 0xFF);
}

} // namespace

// The list is not reopened: the channel keeps its place and shows its new
// time, also in the history views. When storing the time fails the channel
// is not run.
void TfrmMain::miStreamRunClick() {
    GuardHandler([this] {
        if (quMain->Eof())
            return;
        if (quMain->State() == DatasetState::Edit)
            quMain->Post();
        quMain->Edit();
        quMain->SetLastUse(LocalJulianDayNow());
        quMain->Post();
        const ChannelRow channel = quMain->Current();
        const std::string url = TrimControls(channel.url);
        const std::string name = TrimControls(channel.name.toStdString());
        ShowVideoScreen(ChannelPlayerType(channel.streamId), name, url);
    });
}

void TfrmMain::btnUpdateClick() {
    GuardHandler([] { RunUpdate(); });
    GuardHandler([this] { LoadFilterGroups(); });
}

void TfrmMain::btnSkinClick() {
    QWidget* button = tbMain->widgetForAction(btnSkin);
    pmSkin->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TfrmMain::miOptionsSkinClick(QAction* entry) {
    entry->setChecked(true);
    CurrentSkin = entry->data().toInt();
    CurrentSkinFile.clear();
    WriteSettingInt("Common", "Skin", CurrentSkin);
    WriteSettingString("Common", "SkinFile", "");
    GuardHandler([this] { ApplyMainSkin(); });
}

void TfrmMain::btnAboutClick() {
    ShowAbout();
}

void TfrmMain::miStreamSiteClick() {
    if (!quMain->Eof())
        OpenURL(TrimControls(quMain->Current().site));
}

// The list is not reopened: in the favorites view a channel that stops being
// a favorite stays listed until the filter is chosen again.
void TfrmMain::miFavoriteClick() {
    if (!miFavorite->isEnabled())
        return;
    GuardHandler([this] {
        if (quMain->State() != DatasetState::Edit)
            quMain->Edit();
        if (quMain->State() == DatasetState::Edit)
            quMain->SetFavorite(!quMain->Current().favorite);
        quMain->Post();
        quMainAfterScroll();
    });
}

} // namespace quendra
