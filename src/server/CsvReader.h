// A small reader of comma-separated tables: double-quoted fields with ""
// for a quote, fields over several lines inside quotes, CR LF or LF rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendra::server {

class CsvTable {
public:
    // The first row is the header. Rows shorter than the header read as
    // empty fields; extra fields are ignored.
    static CsvTable Parse(std::string_view text);

    std::size_t RowCount() const { return rows_.size(); }
    // Index of a header name, or -1.
    int Column(std::string_view name) const;
    const std::string& Cell(std::size_t row, int column) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace quendra::server
