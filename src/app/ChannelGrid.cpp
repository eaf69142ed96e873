/*
 * A QTableView over TChannelQuery in which the view's current index and the query's current record
 * follow each other. FollowQuery moves the view to the query's record after each scroll and model
 * reset. In the other direction, currentChanged passes a row the user picks back through SetRecNo.
 * The following_ flag is set while the view is moved from code, so that move is not sent back to
 * the query. Key handling adds Ctrl+F, running past the last row with Down, and typed search that
 * always works on the name column.
 */
#include "ChannelGrid.h"

#include "ChannelQuery.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quendra {

TChannelGrid::TChannelGrid(TChannelQuery* query, QWidget* parent)
    : QTableView(parent), query_(query) {
    setModel(query);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setStretchLastSection(false);
    setSortingEnabled(false); // the marker flips, the rows stay in name order
    setColumnWidth(TChannelQuery::NameColumn, 243);
    setColumnWidth(TChannelQuery::FavoriteColumn, 51);
    connect(query, &TChannelQuery::AfterScroll, this, &TChannelGrid::FollowQuery);
    connect(query, &QAbstractItemModel::modelReset, this, &TChannelGrid::FollowQuery);
}

void TChannelGrid::FollowQuery() {
    // A closed or empty list has no row to show; RecNo is 1-based, so the view row is RecNo() - 1.
    if (!query_->Active() || query_->RecordCount() == 0)
        return;
    // While following_ is set, currentChanged does not call SetRecNo, which would move the query
    // again and emit another AfterScroll.
    following_ = true;
    const QModelIndex row = model()->index(query_->RecNo() - 1, TChannelQuery::NameColumn);
    setCurrentIndex(row);
    scrollTo(row);
    following_ = false;
}

void TChannelGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The view's row is 0-based and record numbers are 1-based.
    if (!following_ && current.isValid())
        query_->SetRecNo(current.row() + 1);
}

// Down on the last row runs the list past its end, as a dataset's Next does.
void TChannelGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        ShowFindDialog();
        return;
    }
    // Only a plain Down on the last record is taken over; Next then marks the list past its end,
    // and AfterScroll listeners see Eof.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && query_->Active() &&
        query_->RecordCount() > 0 && query_->RecNo() == query_->RecordCount()) {
        query_->Next();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TChannelGrid::keyboardSearch(const QString& search) {
    const QModelIndex current = currentIndex();
    // The cell moves to the name column on the same row, under following_, so the base search
    // compares names and the record stays the same.
    if (current.isValid() && current.column() != TChannelQuery::NameColumn) {
        following_ = true;
        setCurrentIndex(model()->index(current.row(), TChannelQuery::NameColumn));
        following_ = false;
    }
    QTableView::keyboardSearch(search);
}

void TChannelGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    emit Exited();
}

bool TChannelGrid::FindNext(const QString& text) {
    const int count = query_->RecordCount();
    if (text.isEmpty() || count == 0)
        return false;
    // With 5 rows and record 5 current, start is 5, so the first row tried is 5 % 5 = 0, and the
    // current row is tried last, at step 4.
    const int start = query_->RecNo(); // 1-based: the row after the current one
    for (int step = 0; step < count; ++step) {
        const int row = (start + step) % count;
        // Column 0 is the name column; the match is a substring match that ignores case.
        if (model()->index(row, 0).data().toString().contains(text, Qt::CaseInsensitive)) {
            query_->SetRecNo(row + 1);
            return true;
        }
    }
    return false;
}

void TChannelGrid::ShowFindDialog() {
    // The dialog lives on the stack and owns its widgets; the button does not close it, so
    // repeated clicks step through the matches.
    QDialog dialog(this);
    dialog.setObjectName("dlgFind");
    dialog.setWindowTitle("Find");
    auto* layout = new QHBoxLayout(&dialog);
    auto* text = new QLineEdit(&dialog);
    auto* next = new QPushButton("Find Next", &dialog);
    auto* status = new QLabel(&dialog);
    layout->addWidget(new QLabel("Name:", &dialog));
    layout->addWidget(text, 1);
    layout->addWidget(next);
    layout->addWidget(status);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, &dialog, [this, text, status] {
        status->setText(FindNext(text->text()) ? QString() : QString("Not found"));
    });
    dialog.exec();
}

} // namespace quendra
