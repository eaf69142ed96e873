// The filter panel: the filter-group box and the item list, and the
// condition they give the channel list.
#include "ChannelFilters.h"
#include "MainForm.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/Settings.h"
#include "foundation/TextRoutines.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace quendra {

namespace {

// Entries of the item list keep the case-insensitive order of names.
class GroupItem : public QListWidgetItem {
public:
    GroupItem(const QString& text, int number) : QListWidgetItem(text) {
        setData(Qt::UserRole, number);
    }
    // Used when the list sorts its items: names are compared ignoring case first, and exact order
    // breaks ties, so "ABC" sorts before "abc".
    bool operator<(const QListWidgetItem& other) const override {
        const int folded = QString::compare(text(), other.text(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : text() < other.text();
    }
};

QString Trimmed(const std::string& text) {
    return QString::fromStdString(TrimControls(text));
}

} // namespace

void TfrmMain::LoadFilterGroups() {
    // Signals are blocked while the box is refilled; the change handler is called once,
    // explicitly, at the end.
    const QSignalBlocker blockBox(cmbFilterGroup);
    FilterGroupIds.clear();
    cmbFilterGroup->clear();
    // FilterGroupIds runs parallel to the box's positions: the three negative built-in values come
    // first, then the group ids in query order.
    auto add = [this](const QString& text, int value) {
        cmbFilterGroup->addItem(text);
        FilterGroupIds.push_back(value);
    };
    add("All channels", kAllChannels);
    add("My Favorite channels", kFavoriteChannels);
    add("By History (by last using)", kHistory);
    {
        auto query = OpenQuery(*DbConnection, kFilterGroupsSQL, true);
        for (; !query->Eof(); query->Next())
            add(Trimmed(query->Fields(1).AsString()),
                static_cast<int>(query->Fields(0).AsInteger()));
    }
    // The saved position is restored; a position past the end becomes 0, and a negative one clears
    // the selection, so cmbFilterGroupChange then does nothing.
    int position = ReadSettingInt("Select", "LastFilterGroup", 0);
    if (position >= cmbFilterGroup->count())
        position = 0;
    cmbFilterGroup->setCurrentIndex(position < 0 ? -1 : position);
    cmbFilterGroupChange();
}

void TfrmMain::cmbFilterGroupChange() {
    const int position = cmbFilterGroup->currentIndex();
    // With no entry selected nothing is saved, and the item list and channel list stay as they
    // were.
    if (position < 0)
        return;
    WriteSettingInt("Select", "LastFilterGroup", position);
    const int value = FilterGroupIds[position];
    {
        // The blocker's scope ends before lbGroupItemsClick, so setCurrentRow does not start a
        // second reload.
        const QSignalBlocker blockList(lbGroupItems);
        lbGroupItems->clear();
        if (value == kHistory) {
            lbGroupItems->addItem(new GroupItem("Today", Today));
            lbGroupItems->addItem(new GroupItem("Last Week", LastWeek));
            lbGroupItems->addItem(new GroupItem("Last Two Weeks", LastTwoWeeks));
            lbGroupItems->addItem(new GroupItem("Last Month", LastMonth));
        } else {
            // Every value other than history, including All channels and favorites, is given to
            // GroupItemsSQL.
            auto query = OpenQuery(*DbConnection, GroupItemsSQL(value), true);
            for (; !query->Eof(); query->Next())
                lbGroupItems->addItem(
                    new GroupItem(Trimmed(query->Fields(1).AsString()),
                                  static_cast<int>(query->Fields(0).AsInteger())));
        }
        // The first item is selected, so the list opens filtered by it.
        if (lbGroupItems->count() > 0)
            lbGroupItems->setCurrentRow(0);
    }
    lbGroupItemsClick();
}

void TfrmMain::lbGroupItemsClick() {
    FilterSelection selection;
    const int position = cmbFilterGroup->currentIndex();
    if (position >= 0 && position < static_cast<int>(FilterGroupIds.size()))
        selection.groupValue = FilterGroupIds[position];
    // A current item counts only when it is selected; without one, ChannelCondition gets no item
    // number.
    if (const QListWidgetItem* item = lbGroupItems->currentItem(); item && item->isSelected())
        selection.itemNumber = item->data(Qt::UserRole).toInt();
    // Close must come first because Open does nothing on an open list; Open throws DbError when
    // the statement fails.
    quMain->Close();
    quMain->SetSQL(BaseSQL + ChannelCondition(selection) + OrderBySQL);
    quMain->Open();
}

} // namespace quendra
