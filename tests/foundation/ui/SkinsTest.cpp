// Skins reaching every live window, theme files, message boxes.
#include "UiTestEnvironment.h"

#include "foundation/AppPaths.h"
#include "foundation/CurrentSkin.h"
#include "foundation/ui/MessageBoxes.h"
#include "foundation/ui/ProjectForms.h"

#include <QAbstractButton>
#include <QDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace quendra {
namespace {

// Builds a 200 by 100 design in which both names are name.
FormDesign Design(const char* name) {
    return {name, name, QRect(0, 0, 200, 100)};
}
const FormPlacement kNoPlacement = FormPlacement::CreateWithPlacement(false, false);

// Builds a theme with every colour key listed in kSkinColourNames; the first key gets window and
// every other key gets #102030, which the bad-colour case later breaks.
std::string ValidTheme(const char* window) {
    std::string text = "; test theme\n[Theme]\nName=Test\n\n[Colors]\n";
    for (std::size_t i = 0; i < kSkinColourNames.size(); ++i)
        text += std::string(kSkinColourNames[i]) + " = " + (i == 0 ? window : "#102030") + "\n";
    return text;
}

// Theme files live in the Skins folder under AppDir, which is created here if it is missing.
void WriteTheme(const std::string& name, const std::string& text) {
    QDir().mkpath(QString::fromStdString(AppDir + "Skins"));
    std::ofstream(ThemeFilePath(name), std::ios::binary) << text;
}

class SkinTest : public ::testing::Test {
protected:
    // Resets the skin globals that every form reads, so one test's skin never leaks into the next;
    // the broken-theme test calls it again for each case.
    void SetUp() override {
        CurrentSkin = WinXP;
        CurrentSkinFile.clear();
        DeferFormSkin = true;
        SharedFileTheme = TFileTheme();
        SkinLockWindow = nullptr;
    }
};

TEST_F(SkinTest, ApplySkinReachesEveryLiveWindowAndNewOnes) {
    TProgramForm first(nullptr, Design("frmFirst"), kNoPlacement);
    auto second = std::make_unique<TProgramForm>(nullptr, Design("frmSecond"), kNoPlacement);
    // While DeferFormSkin is set, a new form keeps its designed look, reported as -1.
    EXPECT_EQ(first.AppliedSkin(), -1); // deferred: designed look
    SkinLockWindow = &first;
    ApplySkin(DeepBlue, "");
    // SkinLockWindow must have updates enabled again once ApplySkin returns.
    EXPECT_TRUE(first.updatesEnabled());
    const QString deepBlue = BuiltInSkinColours(DeepBlue).window.name();
    for (TProgramForm* form : {&first, second.get()}) {
        EXPECT_EQ(form->AppliedSkin(), DeepBlue);
        EXPECT_TRUE(form->styleSheet().contains(deepBlue));
    }
    second.reset();
    // Destroying a form takes it out of ProgramFormList.
    EXPECT_EQ(ProgramFormList, std::vector<TProgramForm*>{&first});
    DeferFormSkin = false;
    TProgramForm later(nullptr, Design("frmLater"), kNoPlacement);
    // Once deferring is off, a new form takes the current skin when it is built and joins the end
    // of the list.
    EXPECT_EQ(later.AppliedSkin(), DeepBlue);
    EXPECT_EQ(ProgramFormList.back(), &later);
}

TEST_F(SkinTest, BuiltInStylesLookDifferent) {
    std::set<QString> windows, selections, sheets;
    // The built-in styles from MacOS to BlueGlass must give five distinct window colours,
    // selection colours and style sheets.
    for (int style = MacOS; style <= BlueGlass; ++style) {
        const SkinColours colours = BuiltInSkinColours(style);
        windows.insert(colours.window.name());
        selections.insert(colours.menuSelected.name());
        sheets.insert(SkinStyleSheet(colours));
    }
    EXPECT_EQ(windows.size(), 5u);
    EXPECT_EQ(selections.size(), 5u);
    EXPECT_EQ(sheets.size(), 5u);
    // No {Window} placeholder may be left unfilled in a built-in sheet.
    EXPECT_FALSE(SkinStyleSheet(BuiltInSkinColours(WinXP)).contains('{' + QString("Window") + '}'));
}

TEST_F(SkinTest, ThemeFileUnderStyleZero) {
    WriteTheme("Night", ValidTheme("#0A0B0C"));
    TProgramForm form(nullptr, Design("frmTheme"), kNoPlacement);
    ApplySkin(FromThemeFile, "Night");
    EXPECT_EQ(form.AppliedSkin(), FromThemeFile);
    // QColor names are lower case, so #0A0B0C in the file shows up as #0a0b0c.
    EXPECT_TRUE(form.styleSheet().contains("#0a0b0c"));
    // Message boxes take the theme colours too.
    EXPECT_TRUE(MakeMessageBox(MessageKind::Error, "x")->styleSheet().contains("#0a0b0c"));

    ApplySkin(FromThemeFile, "Nowhere"); // a missing file keeps the look, silently
    EXPECT_TRUE(form.styleSheet().contains("#0a0b0c"));

    ApplySkin(Protein, ""); // leaving style 0 drops the theme
    EXPECT_FALSE(form.styleSheet().contains("#0a0b0c"));
    EXPECT_TRUE(MakeMessageBox(MessageKind::Info, "x")
                    ->styleSheet()
                    .contains(BuiltInSkinColours(Protein).window.name()));
}

TEST_F(SkinTest, MissingThemeBeforeAnyThemeKeepsTheDesign) {
    TProgramForm form(nullptr, Design("frmDesign"), kNoPlacement);
    ApplySkin(FromThemeFile, "Nowhere");
    // With no theme loaded yet, the failed load leaves the form unskinned: -1 and an empty sheet.
    EXPECT_EQ(form.AppliedSkin(), -1);
    EXPECT_TRUE(form.styleSheet().isEmpty());
}

TEST_F(SkinTest, BrokenThemeFileRaisesAndUnfreezes) {
    std::string missingKey = ValidTheme("#0A0B0C");
    // Cutting at the first Link removes that key and every key after it.
    missingKey.erase(missingKey.find("Link"));
    const std::pair<const char*, std::string> broken[] = {
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"no colour section", "[Theme]\nName=Broken\n"},
        {"stray line", "[Colors]\nthis is not a key\n"},
        {"bad colour",
         [] {
             std::string t = ValidTheme("#0A0B0C");
             // Five hex digits make the colour invalid.
             return t.replace(t.find("#102030"), 7, "#10203");
         }()},
        {"missing colour", missingKey},
    };
    for (const auto& [what, text] : broken) {
        SCOPED_TRACE(what);
        // SetUp runs again so that each broken text starts from the same globals.
        SetUp();
        TProgramForm form(nullptr, Design("frmBroken"), kNoPlacement);
        ApplySkin(MacOS, "");
        SkinLockWindow = &form;
        WriteTheme("Broken", text);
        EXPECT_THROW(ApplySkin(FromThemeFile, "Broken"), SkinError);
        EXPECT_TRUE(form.updatesEnabled());
        EXPECT_EQ(form.AppliedSkin(), MacOS); // keeps its previous look
    }
}

// The example theme of docs/skins.md must stay a valid theme.
TEST_F(SkinTest, DocumentedExampleThemeIsValid) {
    QFile doc(QUENDRA_SOURCE_DIR "/docs/skins.md");
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    // The block is found by its opening fence line, and start + 7 skips the seven characters of
    // the fence and its newline. The block ends at the next fence.
    const qsizetype start = text.indexOf("```ini\n; Night");
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf("```", start + 6);
    WriteTheme("Night", text.mid(start + 7, end - start - 7).toStdString());
    const SkinColours night = ReadThemeFile(ThemeFilePath("Night"));
    EXPECT_EQ(night.window.name(), "#202226");
    EXPECT_EQ(night.link.name(), "#f2b84b");
}

TEST_F(SkinTest, MessageBoxesHaveCaptionIconAndOneOkButton) {
    CurrentSkin = Protein;
    for (const auto& [kind, caption, icon] :
         {std::tuple{MessageKind::Error, "Error", QMessageBox::Critical},
          std::tuple{MessageKind::Info, "Info", QMessageBox::Information}}) {
        const auto box = MakeMessageBox(kind, "Something happened\r\"details\"");
        EXPECT_EQ(box->windowTitle(), caption);
        EXPECT_EQ(box->icon(), icon);
        EXPECT_EQ(box->text(), "Something happened\n\"details\"") << "a lone CR breaks the line";
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().front()->text(), "Ok");
        // The box uses the current skin's colours, here Protein, which was set directly on
        // CurrentSkin.
        EXPECT_TRUE(box->styleSheet().contains(BuiltInSkinColours(Protein).window.name()));
    }
}

} // namespace
} // namespace quendra
