// Running a channel from the main window against the small fixture catalog:
// the time of use is stored in place, the player type comes from the
// channel's player item, and a channel without one is refused.
#include "AppTestEnvironment.h"
#include "CatalogFixture.h"
#include "ChannelGrid.h"
#include "ChannelQuery.h"
#include "MainForm.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/CurrentSkin.h"
#include "foundation/Settings.h"
#include "playback/VideoScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace quendra {
namespace {

using testing::Messages;
using testing::RemoveCatalog;

class ChannelActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::StartWithSmallCatalog();
        main_ = std::make_unique<TfrmMain>();
        main_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        main_.reset();
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        RemoveCatalog();
    }
    void PickLastMonth() {
        main_->cmbFilterGroup->setCurrentIndex(2); // By History (by last using)
        emit main_->cmbFilterGroup->activated(2);
        main_->lbGroupItems->setCurrentItem(
            main_->lbGroupItems->findItems("Last Month", Qt::MatchExactly).front());
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < main_->quMain->rowCount(); ++row)
            texts << main_->quMain->index(row, column).data().toString();
        return texts;
    }
    static double StoredLastUse(int streamId) {
        auto query = OpenQuery(
            *DbConnection,
            "SELECT LASTUSE FROM STREAMS WHERE STREAM_ID = " + std::to_string(streamId), true);
        return query->Fields(0).IsNull() ? -1 : query->Fields(0).AsFloat();
    }

    std::unique_ptr<TfrmMain> main_;
};

// Charlie has no item in the player group: its time of use is stored, the
// list keeps its order and place, and the video window refuses type 0.
TEST_F(ChannelActionsTest, RunWithoutPlayerStoresTheTimeInPlaceAndIsRefused) {
    PickLastMonth();
    const QStringList names = Column(TChannelQuery::NameColumn);
    ASSERT_EQ(names, QStringList({"Alpha TV", "Bravo Radio", "Charlie", "Delta"}));
    main_->quMain->SetRecNo(3);
    const double before = LocalJulianDayNow();

    main_->miStreamRun->trigger();

    EXPECT_EQ(Messages, std::vector<std::string>{"Player Type not selected!"});
    Messages.clear();
    EXPECT_TRUE(ActiveVideoScreen.isNull());
    const double stored = StoredLastUse(3);
    EXPECT_GE(stored, before - 1e-6);
    EXPECT_LT(stored - before, 1.0 / 24 / 60);           // within a minute
    EXPECT_EQ(Column(TChannelQuery::NameColumn), names); // not reordered, not reopened
    EXPECT_EQ(main_->quMain->RecNo(), 3);
    EXPECT_EQ(Column(TChannelQuery::LastUseColumn)[2], TChannelQuery::LastUseText(stored));
}

// A double-click on the grid is the same action.
TEST_F(ChannelActionsTest, DoubleClickRunsTheCurrentChannel) {
    main_->quMain->SetRecNo(3); // Charlie in "All channels"
    emit main_->grdChannels->doubleClicked(main_->quMain->index(2, 0));
    EXPECT_EQ(Messages, std::vector<std::string>{"Player Type not selected!"});
    Messages.clear();
    EXPECT_GT(StoredLastUse(3), LocalJulianDayNow() - 1.0 / 24 / 60);
}

// Past the end of the list nothing is stored and nothing is shown.
TEST_F(ChannelActionsTest, RunPastTheEndDoesNothing) {
    main_->quMain->SetRecNo(main_->quMain->RecordCount());
    main_->quMain->Next();
    ASSERT_TRUE(main_->quMain->Eof());
    const double foxtrot = StoredLastUse(6);
    main_->miStreamRun->trigger();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(StoredLastUse(6), foxtrot);
}

} // namespace
} // namespace quendra
