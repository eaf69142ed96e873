// grdChannels: the grid over quMain. Whole-row selection, row lines and a
// title row; its own scroll bars stay hidden (sbGrid beside it scrolls it).
// Typing searches the names incrementally, Ctrl+F opens a small find dialog,
// a double-click on a column border fits the column, and a click on a title
// only flips the sort marker (the list stays ordered by name). The grid's
// current row and quMain's current record follow each other.
#pragma once

#include <QTableView>

namespace quendra {

class TChannelQuery;

class TChannelGrid : public QTableView {
    Q_OBJECT
public:
    TChannelGrid(TChannelQuery* query, QWidget* parent = nullptr);

    // Makes the next row after the current one (wrapping) whose name contains
    // text the current record; false when no row matches.
    bool FindNext(const QString& text);

    // Typing searches the names, whichever column the current cell is in.
    void keyboardSearch(const QString& search) override;

signals:
    void Exited(); // the grid lost the keyboard focus

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void FollowQuery();
    void ShowFindDialog();

    TChannelQuery* query_;
    bool following_ = false;
};

} // namespace quendra
