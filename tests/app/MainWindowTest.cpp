// The main window against a small fixture catalog: the filter panel, the
// channel list with its status bar and scroll bar, the skin menu, the
// opening growth and the stored placement.
#include "AppTestEnvironment.h"
#include "CatalogFixture.h"
#include "ChannelGrid.h"
#include "ChannelQuery.h"
#include "MainForm.h"
#include "StatusPanels.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/CurrentSkin.h"
#include "foundation/Settings.h"
#include "foundation/SoftRegistry.h"
#include "foundation/ui/Desktop.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace quendra {
namespace {

using testing::Messages;
using testing::RemoveCatalog;

// Each test starts from the small fixture catalog, which TearDown removes again.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { testing::StartWithSmallCatalog(); }
    void TearDown() override {
        // Any message reported during a test fails it. A test that expects one must clear Messages
        // itself, as the broken-theme test does.
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        RemoveCatalog();
    }

    // Creates and shows the main window and lets it finish its growth.
    static std::unique_ptr<TfrmMain> ShowMain() {
        auto main = std::make_unique<TfrmMain>();
        main->show();
        QApplication::processEvents();
        // The second pass matches GrowsToItsStoredPlacementAndStoresItAgain, which checks the
        // fully grown size after exactly two passes.
        QApplication::processEvents();
        return main;
    }

    // Reads names through the model's NameColumn row by row, so the result follows the list's
    // current filter and order.
    static QStringList Channels(const TfrmMain& main) {
        QStringList names;
        for (int row = 0; row < main.quMain->rowCount(); ++row)
            names << main.quMain->index(row, TChannelQuery::NameColumn).data().toString();
        return names;
    }
    static QStringList Items(const TfrmMain& main) {
        QStringList texts;
        for (int row = 0; row < main.lbGroupItems->count(); ++row)
            texts << main.lbGroupItems->item(row)->text();
        return texts;
    }
    // Collects all kPanelCount panel texts in order, so a whole-list comparison also catches a
    // text landing in the wrong panel.
    static QStringList Panels(const TfrmMain& main) {
        QStringList texts;
        for (int panel = 0; panel < TStatusPanels::kPanelCount; ++panel)
            texts << main.sbMain->PanelText(panel);
        return texts;
    }
    // As the user picks an entry of the filter-group box.
    static void PickGroup(TfrmMain& main, int position) {
        main.cmbFilterGroup->setCurrentIndex(position);
        // setCurrentIndex does not emit activated, which Qt raises only for a user's choice, so it
        // is emitted here by hand.
        emit main.cmbFilterGroup->activated(position);
    }
    static void PickItem(TfrmMain& main, const QString& text) {
        // Exactly one exact match is required, so a misspelt or duplicated item fails the test
        // instead of silently selecting nothing.
        const auto found = main.lbGroupItems->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        main.lbGroupItems->setCurrentItem(found.front());
    }
};

// The three built-in views come first, then the active groups. FilterGroupIds maps each box
// position to its id, with negative ids for the built-ins.
TEST_F(MainWindowTest, FilterGroupBoxListsBuiltInViewsAndActiveGroups) {
    auto main = ShowMain();
    QStringList entries;
    for (int i = 0; i < main->cmbFilterGroup->count(); ++i)
        entries << main->cmbFilterGroup->itemText(i);
    EXPECT_EQ(entries, QStringList({"All channels", "My Favorite channels",
                                    "By History (by last using)", "Player", "Genre", "Country",
                                    "Language", "Station Type", "Empty group"}));
    // Ids need not be contiguous: 6 is not offered while 7 is, so positions and ids must always be
    // translated through this vector.
    EXPECT_EQ(main->FilterGroupIds, (std::vector<int>{-3, -2, -1, 1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(main->cmbFilterGroup->currentIndex(), 0);
    EXPECT_TRUE(Items(*main).isEmpty());
    EXPECT_EQ(Channels(*main),
              QStringList({"Alpha TV", "Bravo Radio", "Charlie", "Delta", "Echo", "Foxtrot"}));
}

TEST_F(MainWindowTest, RememberedPositionIsRestoredCorrectedOrIgnored) {
    struct Case {
        int stored;
        int selected;
        int storedAfter;
        bool listOpen;
    };
    // With nine entries the valid positions are 0 to 8. Positions 4 and 8 are kept; 9 and 250 fall
    // back to 0, and 0 is stored back. -1 leaves no selection, the list closed and the stored
    // value as it was.
    for (const Case c : {Case{4, 4, 4, true}, Case{9, 0, 0, true}, Case{250, 0, 0, true},
                         Case{8, 8, 8, true}, Case{-1, -1, -1, false}}) {
        SCOPED_TRACE(c.stored);
        WriteSettingInt("Select", "LastFilterGroup", c.stored);
        auto main = ShowMain();
        EXPECT_EQ(main->cmbFilterGroup->currentIndex(), c.selected);
        // The default 12345 tells a missing key apart from a stored value.
        EXPECT_EQ(ReadSettingInt("Select", "LastFilterGroup", 12345), c.storedAfter);
        EXPECT_EQ(main->quMain->Active(), c.listOpen);
        if (!c.listOpen) {
            EXPECT_TRUE(Items(*main).isEmpty());
            // With no list opened, panel 1 keeps its designed caption, the same text
            // EmptyCatalogKeepsTheDesignedTexts expects.
            EXPECT_EQ(main->sbMain->PanelText(1), "Country");
        }
    }
}

TEST_F(MainWindowTest, GroupItemsAreSortedAndTheirChannelsListed) {
    auto main = ShowMain();
    PickGroup(*main, 4); // Genre
    // Switching to a group selects its first item, so that item's channels are listed without a
    // further pick.
    EXPECT_EQ(Items(*main), QStringList({"Music", "news"}));
    EXPECT_EQ(main->lbGroupItems->currentItem()->text(), "Music");
    EXPECT_EQ(Channels(*main), QStringList({"Bravo Radio", "Delta"}));
    PickItem(*main, "news"); // the inactive Zulu has it too
    EXPECT_EQ(Channels(*main), QStringList({"Alpha TV"}));
    // Picking a group stores its position under Select/LastFilterGroup, which the next window
    // restores.
    EXPECT_EQ(ReadSettingInt("Select", "LastFilterGroup", 0), 4);

    PickGroup(*main, 5); // Country: the inactive item is not offered
    EXPECT_EQ(Items(*main), QStringList({"France", "Germany"}));

    PickGroup(*main, 8); // Empty group: no item, so every active channel
    EXPECT_TRUE(Items(*main).isEmpty());
    EXPECT_EQ(Channels(*main).size(), 6);

    PickGroup(*main, 1); // Favorites
    EXPECT_TRUE(Items(*main).isEmpty());
    EXPECT_EQ(Channels(*main), QStringList({"Alpha TV", "Delta"}));
}

TEST_F(MainWindowTest, ClickingAnItemListsItsChannels) {
    auto main = ShowMain();
    PickGroup(*main, 4); // Genre
    const auto found = main->lbGroupItems->findItems("news", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // Clicks the item's centre on the viewport, so the real mouse path, not setCurrentItem,
    // changes the selection and refills the list.
    const QPoint at = main->lbGroupItems->visualItemRect(found.front()).center();
    QTest::mouseClick(main->lbGroupItems->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(main->lbGroupItems->currentItem()->text(), "news");
    EXPECT_EQ(Channels(*main), QStringList({"Alpha TV"}));
}

TEST_F(MainWindowTest, HistoryPeriods) {
    auto main = ShowMain();
    PickGroup(*main, 2);
    EXPECT_EQ(Items(*main), QStringList({"Last Month", "Last Two Weeks", "Last Week", "Today"}));
    // The widest period, Last Month, is selected first.
    EXPECT_EQ(main->lbGroupItems->currentItem()->text(), "Last Month");
    EXPECT_EQ(Channels(*main), QStringList({"Alpha TV", "Bravo Radio", "Charlie", "Delta"}));
    // Each wider period adds exactly one channel, so the fixture's last uses fall into four
    // distinct periods.
    const std::pair<const char*, QStringList> periods[] = {
        {"Today", {"Alpha TV"}},
        {"Last Week", {"Alpha TV", "Bravo Radio"}},
        {"Last Two Weeks", {"Alpha TV", "Bravo Radio", "Charlie"}},
        {"Last Month", {"Alpha TV", "Bravo Radio", "Charlie", "Delta"}}};
    for (const auto& [period, channels] : periods) {
        PickItem(*main, period);
        EXPECT_EQ(Channels(*main), channels) << period;
    }
}

TEST_F(MainWindowTest, StatusPanelsDescribeTheCurrentChannel) {
    auto main = ShowMain();
    // Panel 0 counts the listed rows. Panels 1 to 5 show the current channel's country, language,
    // station type, genre and player.
    EXPECT_EQ(Panels(*main), QStringList({" Channels selected: 6", "Germany", "German", "TV",
                                          "news", "Player: Windows"}));
    main->quMain->SetRecNo(2); // Bravo Radio
    EXPECT_EQ(Panels(*main).mid(1),
              QStringList({"France", "French", "Radio", "Music", "Player: Real"}));
    main->quMain->SetRecNo(3); // Charlie: only an inactive country item
    // Missing items leave their panels empty, while the player panel shows "(none)". The inactive
    // country item is still shown here, though the filter panel does not offer it.
    EXPECT_EQ(Panels(*main).mid(1), QStringList({"Atlantis", "", "", "", "Player: (none)"}));
    // The scroll bar counts from 1 like RecNo, while the grid row counts from 0, so record 3 is
    // row 2.
    EXPECT_EQ(main->sbGrid->value(), 3);
    EXPECT_EQ(main->grdChannels->currentIndex().row(), 2);
}

TEST_F(MainWindowTest, FavoriteMenuEntryFollowsTheCurrentChannelAndToggles) {
    auto main = ShowMain();
    EXPECT_EQ(main->miFavorite->text(), "Remove from Favorites"); // Alpha TV
    main->quMain->SetRecNo(2);
    EXPECT_EQ(main->miFavorite->text(), "Add to Favorites");
    // A channel that is not a favorite shows an empty text, not "No".
    EXPECT_EQ(main->quMain->index(1, TChannelQuery::FavoriteColumn).data().toString(), "");

    main->miFavorite->trigger();
    EXPECT_EQ(main->miFavorite->text(), "Remove from Favorites");
    EXPECT_EQ(main->quMain->index(1, TChannelQuery::FavoriteColumn).data().toString(), "Yes");
    // The toggle is written to STREAMS at once. The default -1 tells a missing row apart from 0.
    EXPECT_EQ(QueryInt(*DbConnection, "SELECT FAVORITE FROM STREAMS WHERE STREAM_ID = 2", -1), 1);
    EXPECT_EQ(main->quMain->RecNo(), 2); // the list is not reopened

    main->miFavorite->trigger();
    EXPECT_EQ(main->miFavorite->text(), "Add to Favorites");
    EXPECT_EQ(QueryInt(*DbConnection, "SELECT FAVORITE FROM STREAMS WHERE STREAM_ID = 2", -1), 0);
}

TEST_F(MainWindowTest, DownOnTheLastRowRunsPastTheEnd) {
    auto main = ShowMain();
    main->quMain->SetRecNo(6);
    ASSERT_EQ(main->sbMain->PanelText(5), "Player: (none)");
    main->grdChannels->setFocus();
    QTest::keyClick(main->grdChannels, Qt::Key_Down);
    // Down on the last row moves the dataset past its end, while the grid's current row stays on
    // row 5.
    EXPECT_TRUE(main->quMain->Eof());
    // Past the end, only the count panel keeps its text, and the favorite entry is disabled.
    EXPECT_EQ(Panels(*main), QStringList({" Channels selected: 6", "", "", "", "", ""}));
    EXPECT_FALSE(main->miFavorite->isEnabled());
    EXPECT_EQ(main->grdChannels->currentIndex().row(), 5);
    QTest::keyClick(main->grdChannels, Qt::Key_Up);
    EXPECT_FALSE(main->quMain->Eof());
    // Up from past the end lands on record 5, one before the last, not on record 6.
    EXPECT_EQ(main->quMain->RecNo(), 5);
    EXPECT_TRUE(main->miFavorite->isEnabled());
}

TEST_F(MainWindowTest, EmptyResultKeepsThePreviousStatus) {
    auto main = ShowMain();
    main->quMain->SetRecNo(2);
    const QStringList before = Panels(*main);
    // With every LASTUSE cleared, the history view opens with no rows.
    ExecSQL(*DbConnection, "UPDATE STREAMS SET LASTUSE = NULL");
    PickGroup(*main, 2);
    EXPECT_TRUE(main->quMain->Active());
    EXPECT_EQ(main->quMain->RecordCount(), 0);
    // An empty result leaves the panels showing Bravo Radio's values rather than clearing them.
    EXPECT_EQ(Panels(*main), before);
    EXPECT_EQ(main->miFavorite->text(), "Add to Favorites");
}

TEST_F(MainWindowTest, EmptyCatalogKeepsTheDesignedTexts) {
    ExecSQL(*DbConnection, "DELETE FROM FILTERS");
    ExecSQL(*DbConnection, "DELETE FROM STREAMS");
    auto main = ShowMain();
    // With no channels, panels 1 to 5 keep their designed captions and the count panel is empty,
    // yet the favorite entry stays enabled.
    EXPECT_EQ(Panels(*main),
              QStringList({"", "Country", "Language", "Station Type", "Genre", "Player"}));
    EXPECT_TRUE(main->miFavorite->isEnabled());
    EXPECT_EQ(main->miFavorite->text(), "Add to Favorites");
    EXPECT_TRUE(main->quMain->Eof());
    main->miFavorite->trigger(); // an insert, refused without a message
    // Without a current row, the trigger must leave the dataset back in Browse and insert nothing.
    EXPECT_EQ(main->quMain->State(), DatasetState::Browse);
    EXPECT_EQ(QueryInt(*DbConnection, "SELECT COUNT(*) FROM STREAMS", -1), 0);
}

TEST_F(MainWindowTest, ScrollBarMovesTheListAndLayoutSizesPanels) {
    auto main = ShowMain();
    EXPECT_TRUE(main->sbGrid->isVisible());
    // The bar's range runs from 1 to the row count, matching RecNo.
    EXPECT_EQ(main->sbGrid->minimum(), 1);
    EXPECT_EQ(main->sbGrid->maximum(), 6);
    main->sbGrid->setValue(4);
    EXPECT_EQ(main->quMain->RecNo(), 4);
    EXPECT_EQ(main->grdChannels->currentIndex().row(), 3);

    main->resize(main->width() + 40, main->height());
    QApplication::processEvents();
    EXPECT_EQ(main->quMain->RecNo(), 1); // a resize puts the bar back to the first row
    const TStatusPanels& bar = *main->sbMain;
    EXPECT_EQ(bar.PanelWidth(0), main->pnlLeft->width());
    EXPECT_EQ(bar.PanelWidth(5), ScaleByDPI(200));
    // Panels 1 to 4 share, by integer division, the width left after panel 0 (as wide as the left
    // panel) and panel 5 (a fixed 200 scaled pixels).
    const int w = (bar.width() - bar.PanelWidth(0) - bar.PanelWidth(5)) / 4;
    for (int panel = 1; panel <= 4; ++panel)
        EXPECT_EQ(bar.PanelWidth(panel), w);
    // The name column takes the grid's inner width, without both frames, minus a fixed 160 scaled
    // pixels.
    EXPECT_EQ(main->grdChannels->columnWidth(TChannelQuery::NameColumn),
              main->grdChannels->width() - 2 * main->grdChannels->frameWidth() - ScaleByDPI(160));
}

TEST_F(MainWindowTest, SkinMenuStoresTheChoiceAndReskins) {
    WriteSettingInt("Common", "Skin", 0);
    WriteSettingString("Common", "SkinFile", "Night");
    auto main = ShowMain();
    EXPECT_EQ(CurrentSkin, 0);
    EXPECT_TRUE(main->findChild<QAction*>("MacOS1")->isChecked()); // no entry for style 0
    QAction* deepBlue = main->findChild<QAction*>("DeepBlue1");
    deepBlue->trigger();
    EXPECT_TRUE(deepBlue->isChecked());
    EXPECT_EQ(ReadSettingInt("Common", "Skin", -1), DeepBlue);
    // Choosing a built-in skin stores its number and clears SkinFile, so a stored theme file no
    // longer applies at the next start.
    EXPECT_EQ(ReadSettingString("Common", "SkinFile", "x"), "");
    EXPECT_EQ(main->AppliedSkin(), DeepBlue);
    // Finding the skin's menuSelected colour in the header's style sheet shows that the reskin
    // reached the grid.
    EXPECT_TRUE(main->grdChannels->horizontalHeader()->styleSheet().contains(
        BuiltInSkinColours(DeepBlue).menuSelected.name()));
    // DeferFormSkin is expected to be off once the window is shown and reskinned.
    EXPECT_FALSE(DeferFormSkin);
}

// A broken theme file is reported, and the window still fills its lists.
TEST_F(MainWindowTest, BrokenStoredThemeIsReportedAndTheListStillOpens) {
    QDir().mkpath(QString::fromStdString(AppDir + "Skins"));
    // A theme holding only one Colors entry is expected to be refused when loaded.
    std::ofstream(AppDir + "Skins/Broken.sui") << "[Colors]\nWindow=#000000\n";
    WriteSettingInt("Common", "Skin", 0);
    WriteSettingString("Common", "SkinFile", "Broken");
    auto main = ShowMain();
    // Exactly one message must name the file. Clearing Messages afterwards keeps TearDown's empty
    // check from failing.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages.front().find("Broken.sui"), std::string::npos);
    Messages.clear();
    EXPECT_EQ(Channels(*main).size(), 6);
    EXPECT_FALSE(DeferFormSkin);
    EXPECT_EQ(main->AppliedSkin(), -1); // the designed look stays
}

TEST_F(MainWindowTest, StoredSkinIsCheckedInTheMenu) {
    WriteSettingInt("Common", "Skin", Protein);
    auto main = ShowMain();
    EXPECT_TRUE(main->findChild<QAction*>("Protein1")->isChecked());
    EXPECT_EQ(main->AppliedSkin(), Protein);
}

TEST_F(MainWindowTest, EscapeDoesNotCloseTheMainWindow) {
    auto main = ShowMain();
    main->activateWindow();
    // The window must be active first, or the Escape press reaches no active window and the check
    // proves nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->grdChannels->setFocus();
    QTest::keyClick(main->grdChannels, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindowTest, GrowsToItsStoredPlacementAndStoresItAgain) {
    const std::string key = "Forms/WND_frmMain/Size";
    AppRegistry->WriteInteger(key, "Left", 100);
    AppRegistry->WriteInteger(key, "Top", 80);
    AppRegistry->WriteInteger(key, "Width", 445);
    AppRegistry->WriteInteger(key, "Height", 333);
    {
        auto main = std::make_unique<TfrmMain>();
        // The stored size is read at construction as the growth target, while the window itself
        // starts shrunk to 150 by 100, centred on the stored rectangle.
        EXPECT_EQ(main->TargetWidth, 445);
        EXPECT_EQ(main->TargetHeight, 333);
        EXPECT_EQ(main->WindowRect(), QRect(248, 196, 150, 100)); // 147.5 and 116.5 to even
        main->show();
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect grown = main->WindowRect();
        EXPECT_EQ(grown.size(), QSize(445, 333));
        // The grown position may drift up to 2 pixels from the stored one, because each step's
        // centring rounds half offsets.
        EXPECT_NEAR(grown.left(), 100, 2);
        EXPECT_NEAR(grown.top(), 80, 2);
        main->MoveWindow(QRect(60, 50, 500, 400));
        main->close();
    }
    // Closing inside the block stores the last placement. WindowState 0 is stored for a window
    // that is not maximised.
    EXPECT_EQ(AppRegistry->ReadInteger(key, "Left", -1), 60);
    EXPECT_EQ(AppRegistry->ReadInteger(key, "Width", -1), 500);
    EXPECT_EQ(AppRegistry->ReadInteger(key, "WindowState", -1), 0);
}

TEST_F(MainWindowTest, MaximisedWindowNeitherShrinksNorGrows) {
    // WindowState 2 is read back as Maximized, and such a window skips the shrink to 150 by 100.
    AppRegistry->WriteInteger("Forms/WND_frmMain/Size", "WindowState", 2);
    auto main = std::make_unique<TfrmMain>();
    EXPECT_EQ(main->WindowState(), FormWindowState::Maximized);
    EXPECT_NE(main->WindowRect().size(), QSize(150, 100));
}

TEST_F(MainWindowTest, GridSearchesByNameAndTitlesOnlyFlipTheMarker) {
    auto main = ShowMain();
    TChannelGrid& grid = *main->grdChannels;
    grid.setFocus();
    grid.setCurrentIndex(main->quMain->index(1, TChannelQuery::LastUseColumn));
    // Typing searches by name even though another column is current: "ec" finds Echo, record 5,
    // and the scroll bar follows it.
    QTest::keyClicks(&grid, "ec");
    EXPECT_EQ(main->quMain->Current().name, "Echo");
    EXPECT_EQ(main->sbGrid->value(), 5);

    EXPECT_TRUE(grid.FindNext("tv")); // from the row after Echo, wrapping round
    EXPECT_EQ(main->quMain->Current().name, "Alpha TV");
    EXPECT_TRUE(grid.FindNext("ta"));
    EXPECT_EQ(main->quMain->Current().name, "Delta");
    EXPECT_FALSE(grid.FindNext("Zulu")); // inactive, not listed
    EXPECT_EQ(main->quMain->Current().name, "Delta");

    QHeaderView* header = grid.horizontalHeader();
    // Clicks 10 pixels into the first title, the name column.
    const QPoint nameTitle(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameTitle);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    const Qt::SortOrder first = header->sortIndicatorOrder();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameTitle);
    EXPECT_NE(header->sortIndicatorOrder(), first);
    // Two clicks flip the sort marker only; the rows keep their name order.
    EXPECT_EQ(Channels(*main),
              QStringList({"Alpha TV", "Bravo Radio", "Charlie", "Delta", "Echo", "Foxtrot"}));
}

TEST(ChannelQueryText, FavoriteTextConversions) {
    EXPECT_EQ(TChannelQuery::FavoriteText(true), "Yes");
    EXPECT_EQ(TChannelQuery::FavoriteText(false), "");
    // The accepted texts all begin with 1, O, T or Y in either case. The refused ones begin with
    // something else or with nothing, including a space before y.
    for (const char* yes : {"1", "O", "T", "Y", "o", "t", "yes", "Yes"})
        EXPECT_TRUE(TChannelQuery::FavoriteFromText(yes)) << yes;
    for (const char* no : {"", "0", "N", "no", " y", "false"})
        EXPECT_FALSE(TChannelQuery::FavoriteFromText(no)) << no;
}

} // namespace
} // namespace quendra
