/*
 * Keeps the channel list in memory as a table model with a dataset-style cursor. Open runs sql_ on
 * DbConnection, and LoadRows copies each row into a StoredRow whose three texts live in one shared
 * buffer; Close empties both again. Moves go through MoveTo, which first posts a pending edit and
 * then emits AfterScroll. Edit copies the current row into editBuffer_, the setters change it and
 * set change flags, and Post writes only the flagged columns with an UPDATE before copying the
 * buffer back. data and Current read rows through Displayed, so an edit that has not been posted
 * already shows on the current row.
 */
#include "ChannelQuery.h"

#include "catalog/DatabaseUtils.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace quendra {

namespace {

// Column positions of the list's statement, looked up by name once per open.
struct ColumnIndexes {
    // The constructor throws DbError naming the first of the six columns it cannot find, so Open
    // fails instead of reading the wrong fields.
    int streamId, name, site, url, lastUse, favorite;
    explicit ColumnIndexes(const Query& query) {
        auto find = [&](const char* column) {
            for (int i = 0; i < query.FieldCount(); ++i)
                if (query.FieldName(i) == column)
                    return i;
            throw DbError(std::string("Field '") + column + "' not found");
        };
        streamId = find("STREAM_ID");
        name = find("NAME");
        site = find("SITE");
        url = find("URL");
        lastUse = find("LASTUSE");
        favorite = find("FAVORITE");
    }
};

} // namespace

TChannelQuery::TChannelQuery(QObject* parent) : QAbstractTableModel(parent) {}

void TChannelQuery::Open() {
    // Open on an open list does nothing; to run a new statement, call Close first.
    if (Active())
        return;
    // On failure the reset is still ended so views are not left inside it, state_ stays Inactive
    // and the error is passed on.
    beginResetModel();
    try {
        LoadRows();
    } catch (...) {
        rows_.clear();
        endResetModel();
        throw;
    }
    current_ = 0;
    eof_ = false;
    state_ = DatasetState::Browse;
    endResetModel();
    emit AfterOpen();
    // AfterOpen is emitted for every open; AfterScroll is emitted only when there is a first row
    // to be current.
    if (!rows_.empty())
        emit AfterScroll();
}

TChannelQuery::TextRef TChannelQuery::Store(const std::string& text) {
    // Storing "ab" and then "xyz" in an empty buffer gives {0, 2} and {2, 3}.
    TextRef ref{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
    texts_ += text;
    return ref;
}

void TChannelQuery::LoadRows() {
    rows_.clear();
    texts_.clear();
    auto query = OpenQuery(*DbConnection, sql_, true);
    const ColumnIndexes at(*query);
    for (; !query->Eof(); query->Next()) {
        StoredRow& row = rows_.emplace_back();
        row.streamId = static_cast<std::int32_t>(query->Fields(at.streamId).AsInteger());
        row.name = Store(query->Fields(at.name).AsString());
        row.site = Store(query->Fields(at.site).AsString());
        row.url = Store(query->Fields(at.url).AsString());
        const Field lastUse = query->Fields(at.lastUse);
        // A null LASTUSE is kept as hasLastUse false, with lastUse left at 0.
        row.hasLastUse = !lastUse.IsNull();
        if (row.hasLastUse)
            row.lastUse = lastUse.AsFloat();
        row.favorite = query->Fields(at.favorite).AsBoolean();
    }
}

void TChannelQuery::Close() {
    if (!Active())
        return;
    beginResetModel();
    // The buffers keep their capacity: the next list is filled without
    // growing (and page-faulting) them again.
    rows_.clear();
    texts_.clear();
    state_ = DatasetState::Inactive;
    current_ = 0;
    eof_ = false;
    endResetModel();
}

void TChannelQuery::MoveTo(int row, bool eof) {
    // Leaving a row posts its pending edit first, so changes are written before the cursor moves.
    if (state_ == DatasetState::Edit)
        Post();
    current_ = row;
    eof_ = eof;
    emit AfterScroll();
}

void TChannelQuery::SetRecNo(int recNo) {
    if (!Active() || rows_.empty())
        return;
    // Out-of-range numbers are clamped: 0 selects row 0, and 500 on 120 rows selects row 119.
    // Choosing the current row does nothing and emits no AfterScroll.
    const int row = std::clamp(recNo, 1, RecordCount()) - 1;
    if (row != current_)
        MoveTo(row, false);
}

void TChannelQuery::Next() {
    if (!Active() || rows_.empty())
        return;
    // On the last row Next keeps the row but sets eof_, and still emits AfterScroll so listeners
    // see Eof.
    if (current_ + 1 < RecordCount())
        MoveTo(current_ + 1, false);
    else
        MoveTo(current_, true);
}

void TChannelQuery::Edit() {
    // Only Browse can start an edit, so a second Edit keeps the buffer. On an empty list Insert
    // does nothing and the state stays Browse.
    if (state_ != DatasetState::Browse)
        return;
    if (rows_.empty()) {
        Insert();
        return;
    }
    editBuffer_ = rows_[current_];
    // The flags are cleared so Post writes only the fields set during this edit.
    favoriteChanged_ = lastUseChanged_ = false;
    state_ = DatasetState::Edit;
}

// Writes only the fields that changed, by STREAM_ID, with bound values.
void TChannelQuery::Post() {
    if (state_ != DatasetState::Edit)
        return;
    // With both flags set this runs "UPDATE STREAMS SET FAVORITE = ?, LASTUSE = ? WHERE STREAM_ID
    // = ?", binding 0 or 1, the day or null, then the id. If ExecSQL throws, the state stays Edit
    // and rows_ is unchanged.
    if (favoriteChanged_ || lastUseChanged_) {
        std::string set;
        DbParams params;
        if (favoriteChanged_) {
            set = "FAVORITE = ?";
            params.emplace_back(std::int64_t{editBuffer_.favorite ? 1 : 0});
        }
        if (lastUseChanged_) {
            set += set.empty() ? "LASTUSE = ?" : ", LASTUSE = ?";
            if (editBuffer_.hasLastUse)
                params.emplace_back(editBuffer_.lastUse);
            else
                params.emplace_back(std::monostate{});
        }
        params.emplace_back(std::int64_t{editBuffer_.streamId});
        ExecSQL(*DbConnection, "UPDATE STREAMS SET " + set + " WHERE STREAM_ID = ?", params);
    }
    // The buffer is copied back even when nothing changed, and the whole row is reported as
    // changed.
    rows_[current_] = editBuffer_;
    state_ = DatasetState::Browse;
    emit dataChanged(index(current_, 0), index(current_, ColumnCount - 1));
}

void TChannelQuery::Cancel() {
    // The buffer is dropped implicitly, because readers use it only in the Edit state.
    if (state_ == DatasetState::Edit)
        state_ = DatasetState::Browse;
}

ChannelRow TChannelQuery::Expand(const StoredRow& row) const {
    ChannelRow expanded;
    expanded.streamId = row.streamId;
    const std::string_view name = Text(row.name);
    // The name is decoded as UTF-8; site and url stay as bytes.
    expanded.name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    expanded.site = Text(row.site);
    expanded.url = Text(row.url);
    if (row.hasLastUse)
        expanded.lastUse = row.lastUse;
    expanded.favorite = row.favorite;
    return expanded;
}

const TChannelQuery::StoredRow& TChannelQuery::Displayed(int row) const {
    // During an edit the current row is read from editBuffer_, so the grid and Current show the
    // changes before they are posted.
    const bool editing = state_ == DatasetState::Edit && row == current_;
    return editing ? editBuffer_ : rows_[row];
}

ChannelRow TChannelQuery::Current() const {
    // An empty list gives a default row, with streamId 0.
    if (rows_.empty())
        return {};
    return Expand(Displayed(current_));
}

void TChannelQuery::SetFavorite(bool favorite) {
    if (state_ != DatasetState::Edit)
        return;
    editBuffer_.favorite = favorite;
    favoriteChanged_ = true;
}

void TChannelQuery::SetLastUse(std::optional<double> julianDay) {
    if (state_ != DatasetState::Edit)
        return;
    editBuffer_.hasLastUse = julianDay.has_value();
    // A cleared time is kept as 0 with hasLastUse false, and Post binds null for it.
    editBuffer_.lastUse = julianDay.value_or(0);
    lastUseChanged_ = true;
}

bool TChannelQuery::FavoriteFromText(const QString& text) {
    // True when the first character is 1, O, T or Y in either case, e.g. "yes", "True" or "1"; an
    // empty text gives false.
    return !text.isEmpty() && QString("1OTYoty").contains(text.front());
}

// The catalog keeps local wall-clock time as a Julian day number.
QString TChannelQuery::LastUseText(const std::optional<double>& julianDay) {
    if (!julianDay)
        return {};
    // The Julian day is split into local fields and shown in the system locale's short format,
    // with no time-zone conversion.
    const LocalDateTime t = LocalFromJulianDay(*julianDay);
    const QDateTime local(QDate(t.year, t.month, t.day),
                          QTime(t.hour, t.minute, t.second, t.millisecond));
    return QLocale::system().toString(local, QLocale::ShortFormat);
}

QString TChannelQuery::FieldName(int column) {
    switch (column) {
    case NameColumn:
        return "NAME";
    case FavoriteColumn:
        return "FAVORITE";
    case LastUseColumn:
        return "LASTUSE";
    default:
        return {};
    }
}

int TChannelQuery::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RecordCount();
}

int TChannelQuery::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TChannelQuery::data(const QModelIndex& index, int role) const {
    // Only the display role is served; rows beyond the count give an empty value.
    if (!index.isValid() || index.row() >= RecordCount() || role != Qt::DisplayRole)
        return {};
    const StoredRow& row = Displayed(index.row());
    switch (index.column()) {
    case NameColumn: {
        const std::string_view name = Text(row.name);
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    case FavoriteColumn:
        return FavoriteText(row.favorite);
    case LastUseColumn:
        return row.hasLastUse ? LastUseText(row.lastUse) : QString();
    default:
        return {};
    }
}

QVariant TChannelQuery::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QString("Name");
    case FavoriteColumn:
        return QString("Favorite");
    case LastUseColumn:
        return QString("Last Use");
    default:
        return {};
    }
}

} // namespace quendra
