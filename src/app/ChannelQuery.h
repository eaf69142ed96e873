// quMain: the channel list. It runs one statement on DbConnection and keeps
// all of its rows in memory (the cursor kept by the client), offers them to
// the grid as a table model and behaves like a small dataset: a current
// record, a past-the-end state, edit and post of FAVORITE and LASTUSE back to
// the STREAMS row, and the after-open and after-scroll notifications. Rows
// can be neither inserted nor deleted: both are refused without a message.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendra {

// One channel of the list, as the program reads it.
struct ChannelRow {
    std::int32_t streamId = 0;
    QString name;
    std::string site;
    std::string url;
    std::optional<double> lastUse; // local date and time as a Julian day number
    bool favorite = false;
};

enum class DatasetState { Inactive, Browse, Edit };

class TChannelQuery : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, FavoriteColumn = 1, LastUseColumn = 2, ColumnCount = 3 };

    explicit TChannelQuery(QObject* parent = nullptr);

    void SetSQL(std::string sql) { sql_ = std::move(sql); }
    const std::string& SQL() const { return sql_; }

    // Runs the statement; the first row becomes current. Throws DbError and
    // stays closed when the statement fails.
    void Open();
    void Close();
    bool Active() const { return state_ != DatasetState::Inactive; }
    DatasetState State() const { return state_; }

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    int RecNo() const { return rows_.empty() ? 0 : current_ + 1; } // 1-based
    void SetRecNo(int recNo);
    // Past the end: the list is empty, or a move ran beyond its last row.
    bool Eof() const { return !Active() || rows_.empty() || eof_; }
    void Next();

    // Editing the current row. Edit on an empty list is an insert, which is
    // refused like any insert; Post writes the changed fields to STREAMS.
    void Edit();
    void Post();
    void Cancel();
    void Insert() {} // refused without a message
    void Delete() {} // refused without a message

    // Fields of the current row (edit buffer while editing); an empty row
    // when the list has none.
    ChannelRow Current() const;
    void SetFavorite(bool favorite);
    void SetLastUse(std::optional<double> julianDay);

    static QString FavoriteText(bool favorite) { return favorite ? "Yes" : QString(); }
    static bool FavoriteFromText(const QString& text);
    static QString LastUseText(const std::optional<double>& julianDay);
    static QString FieldName(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void AfterOpen();
    void AfterScroll();

private:
    // Rows are kept compact: the three texts of every row live in one shared
    // buffer, and names become QStrings only when they are shown.
    struct TextRef {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct StoredRow {
        std::int32_t streamId = 0;
        bool favorite = false;
        bool hasLastUse = false;
        double lastUse = 0;
        TextRef name, site, url;
    };

    void LoadRows();
    void MoveTo(int row, bool eof);
    TextRef Store(const std::string& text);
    std::string_view Text(TextRef ref) const { return {texts_.data() + ref.offset, ref.length}; }
    ChannelRow Expand(const StoredRow& row) const;
    const StoredRow& Displayed(int row) const;

    std::string sql_;
    std::vector<StoredRow> rows_;
    std::string texts_;
    int current_ = 0;
    bool eof_ = false;
    DatasetState state_ = DatasetState::Inactive;
    StoredRow editBuffer_;
    bool favoriteChanged_ = false;
    bool lastUseChanged_ = false;
};

} // namespace quendra
