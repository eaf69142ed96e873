// What the user does with the main window beyond filtering: the skin menu,
// the About box, a channel's web site and its favorite mark.
#include "MainForm.h"
#include "foundation/CurrentSkin.h"
#include "foundation/Settings.h"
#include "foundation/TextRoutines.h"
#include "foundation/ui/About.h"
#include "foundation/ui/Desktop.h"
#include "foundation/ui/MessageBoxes.h"

#include <QMenu>
#include <QToolBar>

namespace quendra {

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
