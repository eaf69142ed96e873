// The channel list's notifications: the count in status panel 0 and, for the
// current channel, its country, language, station type, genre and player.
#include "ChannelFilters.h"
#include "MainForm.h"
#include "StatusPanels.h"
#include "catalog/DatabaseUtils.h"

#include <QScrollBar>

namespace quendra {

void TfrmMain::quMainAfterOpen() {
    // A closed or empty list leaves the count panel and the scroll bar as they were.
    if (!quMain->Active() || quMain->RecordCount() == 0)
        return;
    SyncScrollBar();
    sbMain->SetPanelText(0, QString(" Channels selected: %1").arg(quMain->RecordCount()));
}

void TfrmMain::quMainAfterScroll() {
    // Past the end or closed, panels 1 to 5 are cleared and the favorite command is disabled, so
    // miFavoriteClick returns at once.
    if (!quMain->Active() || quMain->Eof()) {
        for (int panel = 1; panel <= 5; ++panel)
            sbMain->SetPanelText(panel, QString());
        miFavorite->setEnabled(false);
        return;
    }
    // The scroll bar's value follows the 1-based record number.
    sbGrid->setValue(quMain->RecNo());
    sbMain->SetPanelText(1, GroupItemName(kCountryGroup));
    sbMain->SetPanelText(2, GroupItemName(kLanguageGroup));
    sbMain->SetPanelText(3, GroupItemName(kStationTypeGroup));
    sbMain->SetPanelText(4, GroupItemName(kGenreGroup));
    sbMain->SetPanelText(5, PlayerLabel());
    miFavorite->setEnabled(true);
    const bool favorite = quMain->Current().favorite;
    // Image 3 marks a favorite and image 2 a channel that is not one.
    miFavorite->setIcon(ilStreams[favorite ? 3 : 2]);
    miFavorite->setText(favorite ? "Remove from Favorites" : "Add to Favorites");
}

QString TfrmMain::GroupItemName(int filterGroup) {
    // Each scroll runs one lookup for each panel; the text is empty when the channel has no item
    // in the group.
    return QString::fromStdString(QueryString(
        *DbConnection, GroupItemNameSQL(quMain->Current().streamId, filterGroup), "", true));
}

QString TfrmMain::PlayerLabel() {
    return PlayerLabelText(
        QueryInt(*DbConnection, ChannelItemSQL(quMain->Current().streamId, kPlayerGroup), 0));
}

} // namespace quendra
