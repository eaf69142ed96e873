/*
 * Holds the skin state of the whole application and pushes the current skin into every live
 * TProgramForm. ApplySkin records the style and theme name, then calls ApplyFormSkin on each form
 * in ProgramFormList. Forms join that list on construction and leave it on destruction. Under the
 * theme-file style each form reloads SharedFileTheme before taking its colours.
 */
#include "foundation/ui/ProjectForms.h"

#include "foundation/AppPaths.h"
#include "foundation/CurrentSkin.h"

#include <algorithm>

namespace quendra {

QPointer<QWidget> SkinLockWindow;
bool DeferFormSkin = true;
std::vector<TProgramForm*> ProgramFormList;
TFileTheme SharedFileTheme;

namespace {

// Freezes painting of one window for its lifetime and restores what it found.
class PaintFreeze {
public:
    explicit PaintFreeze(QWidget* window) : window_(window) {
        if (window_) {
            wasEnabled_ = window_->updatesEnabled();
            window_->setUpdatesEnabled(false);
        }
    }
    // The QPointer member makes this skip a window destroyed while frozen; the destructor also
    // runs when a SkinError leaves ApplySkin.
    ~PaintFreeze() {
        if (window_)
            window_->setUpdatesEnabled(wasEnabled_);
    }
    PaintFreeze(const PaintFreeze&) = delete;
    PaintFreeze& operator=(const PaintFreeze&) = delete;

private:
    QPointer<QWidget> window_;
    bool wasEnabled_ = true;
};

} // namespace

std::string ThemeFilePath(const std::string& themeName) {
    return AppDir + "Skins/" + themeName + ".sui";
}

SkinColours CurrentSkinColours() {
    if (CurrentSkin == FromThemeFile && SharedFileTheme.Colours())
        return *SharedFileTheme.Colours();
    return BuiltInSkinColours(CurrentSkin);
}

QString CurrentSkinStyleSheet() {
    return SkinStyleSheet(CurrentSkinColours());
}

TProgramForm::TProgramForm(QWidget* owner, const FormDesign& design, FormPlacement placement)
    : TSoftForm(owner, design, placement) {
    // The form joins the list only after this call, so a SkinError thrown here leaves it out.
    if (!DeferFormSkin)
        ApplyFormSkin();
    ProgramFormList.push_back(this);
}

TProgramForm::~TProgramForm() {
    std::erase(ProgramFormList, this);
}

void TProgramForm::ApplyFormSkin() {
    if (CurrentSkin == FromThemeFile) {
        // SetThemeFile is called once for each form that ApplySkin visits.
        SharedFileTheme.SetThemeFile(ThemeFilePath(CurrentSkinFile));
        // No theme read yet (the file exists nowhere): the window keeps its look.
        if (!SharedFileTheme.Colours())
            return;
    }
    const SkinColours colours = CurrentSkinColours();
    setStyleSheet(SkinStyleSheet(colours));
    appliedSkin_ = CurrentSkin;
    SkinApplied(colours);
}

void TProgramForm::SetFormCaption(const QString& caption) {
    setWindowTitle(caption);
}

void ApplySkin(std::uint8_t style, const std::string& themeName) {
    CurrentSkin = style;
    CurrentSkinFile = themeName;
    PaintFreeze freeze(SkinLockWindow);
    const std::size_t count = ProgramFormList.size();
    // count caps the loop at the forms present when it starts, so a form made during the loop is
    // not visited; the size check ends it early if forms are destroyed meanwhile.
    for (std::size_t i = 0; i < count && i < ProgramFormList.size(); ++i)
        ProgramFormList[i]->ApplyFormSkin();
}

} // namespace quendra
