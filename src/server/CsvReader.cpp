/*
 * Parses comma-separated text into a header row and data rows, and answers lookups by header name
 * and row index. Parse drops a leading three-byte mark, lets ParseRows split the text into rows of
 * fields, then moves the first row into header_ and the rest into rows_. Column and Cell read only
 * those two vectors.
 */
#include "server/CsvReader.h"

namespace quendra::server {

namespace {

// Scans one character at a time, and quoted turns on at an opening quote, so commas and line
// breaks inside quotes stay in the field. endRow keeps a row only when it saw a comma, a quote, a
// field character or earlier fields, so blank lines make no row: "a,b\n\nc" gives two rows.
std::vector<std::vector<std::string>> ParseRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool rowHasData = false;
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    auto endRow = [&] {
        if (rowHasData || !field.empty() || !row.empty()) {
            endField();
            rows.push_back(std::move(row));
        }
        row.clear();
        rowHasData = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and the index skips the second
            // one.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            rowHasData = true;
        } else if (c == ',') {
            endField();
            rowHasData = true;
        } else if (c == '\r' || c == '\n') {
            // A CR followed by LF is consumed as one line end, and a lone CR or LF also ends the
            // row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRow();
        } else {
            field.push_back(c);
        }
    }
    // Closes the last row when the text does not end with a line break.
    endRow();
    return rows;
}

} // namespace

CsvTable CsvTable::Parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    CsvTable table;
    auto rows = ParseRows(text);
    if (rows.empty())
        return table;
    table.header_ = std::move(rows.front());
    rows.erase(rows.begin());
    table.rows_ = std::move(rows);
    return table;
}

int CsvTable::Column(std::string_view name) const {
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name)
            return static_cast<int>(i);
    return -1;
}

// A negative column, a row past the end or a row shorter than the column all return the static
// empty string, so a missing cell reads as empty.
const std::string& CsvTable::Cell(std::size_t row, int column) const {
    static const std::string empty;
    if (column < 0 || row >= rows_.size())
        return empty;
    const auto& cells = rows_[row];
    return static_cast<std::size_t>(column) < cells.size() ? cells[column] : empty;
}

} // namespace quendra::server
