// Layout of the main window: column and status-panel widths, the grid's
// separate scroll bar, and the skin with the grid's title colours.
#include "ChannelGrid.h"
#include "MainForm.h"
#include "StatusPanels.h"
#include "foundation/CurrentSkin.h"
#include "foundation/ui/Desktop.h"
#include "foundation/ui/WindowMessages.h"

#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>

namespace quendra {

void TfrmMain::ApplyMainSkin() {
    ApplySkin(static_cast<std::uint8_t>(CurrentSkin), CurrentSkinFile);
    // The titles take the colours of a selected entry of the skinned menus.
    const SkinColours colours = CurrentSkinColours();
    grdChannels->horizontalHeader()->setStyleSheet(
        QString("QHeaderView::section { background-color: %1; color: %2; }")
            .arg(colours.menuSelected.name(), colours.menuSelectedText.name()));
}

void TfrmMain::LayoutPanels() {
    for (int column = 0; column < quMain->columnCount(); ++column) {
        if (TChannelQuery::FieldName(column) == "NAME") {
            const int clientWidth = grdChannels->width() - 2 * grdChannels->frameWidth();
            grdChannels->setColumnWidth(column, clientWidth - ScaleByDPI(160));
            break;
        }
    }
    sbMain->SetPanelWidth(0, pnlLeft->width());
    sbMain->SetPanelWidth(5, ScaleByDPI(200));
    const int w = (sbMain->width() - sbMain->PanelWidth(0) - sbMain->PanelWidth(5)) / 4;
    for (int panel = 1; panel <= 4; ++panel)
        sbMain->SetPanelWidth(panel, w);
}

void TfrmMain::SyncScrollBar() {
    if (!quMain->Active() || quMain->Eof())
        return;
    sbGrid->setPageStep(1);
    sbGrid->setRange(1, quMain->RecordCount());
    sbGrid->setValue(1);
    sbGrid->setVisible(true);
}

// Also runs when the program moves the bar: the record follows the bar, and
// the grid gets the focus back.
void TfrmMain::sbGridChange(int position) {
    if (quMain->Active() && !quMain->Eof())
        quMain->SetRecNo(position);
    PostWindowMessage(this, WM_FOCUSGRID);
}

} // namespace quendra
