// TProgramForm: the base of every application window, joining it to the one
// skin that the whole application wears (CurrentSkin, CurrentSkinFile in
// foundation/CurrentSkin.h). ApplySkin re-skins every live window at once;
// a window made later takes the current skin when it is constructed, unless
// DeferFormSkin is still true (before the main window's first showing).
#pragma once

#include "foundation/ui/FileTheme.h"
#include "foundation/ui/SoftForms.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

namespace quendra {

class TProgramForm : public TSoftForm {
    Q_OBJECT
public:
    TProgramForm(QWidget* owner, const FormDesign& design, FormPlacement placement = {});
    ~TProgramForm() override;

    // Applies the current skin to this window. Throws SkinError for a theme
    // file that is not valid; the window then keeps its previous look.
    void ApplyFormSkin();

    // The window's caption (the title bar the window manager draws).
    void SetFormCaption(const QString& caption);

    // Style number last applied to this window, -1 while it wears its design.
    int AppliedSkin() const { return appliedSkin_; }

protected:
    // Called after the window has taken a new skin, for colours that style
    // sheets cannot reach.
    virtual void SkinApplied(const SkinColours&) {}

private:
    int appliedSkin_ = -1;
};

// Window whose painting is frozen while ApplySkin works (the main window).
extern QPointer<QWidget> SkinLockWindow;
// While true, a new window is not skinned when it is constructed.
extern bool DeferFormSkin;
// Every live TProgramForm, in order of construction; not owning.
extern std::vector<TProgramForm*> ProgramFormList;
// The theme file shared by every window and message box under style 0.
extern TFileTheme SharedFileTheme;

// Makes (style, theme name) the current skin and applies it to every live
// window. Painting of SkinLockWindow is frozen meanwhile and restored on
// every path; a SkinError passes on to the caller, and the window that raised
// it and those after it keep their previous look.
void ApplySkin(std::uint8_t style, const std::string& themeName);

// The colour set and the style sheet of the current skin: the theme file's
// under style 0 once one has been read (else the default style's).
SkinColours CurrentSkinColours();
QString CurrentSkinStyleSheet();

// "Skins/" + name + ".sui" in the executable's folder.
std::string ThemeFilePath(const std::string& themeName);

} // namespace quendra
