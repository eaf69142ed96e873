/*
 * Builds the answers of one table. Add appends each row's "id-count-fields\r\n" line to a single
 * buffer and records its span by identifier. Finish must run once all rows are in: it stores the
 * capacity and derives the ids answer from those lines in identifier order. NamesAnswer then
 * copies the requested spans out of the buffer.
 */
#include "server/CatalogSnapshot.h"

#include <algorithm>
#include <stdexcept>

namespace quendra::server {

void AnswerTable::Add(int id, int updateCount, std::string_view fields) {
    if (id <= 0)
        throw std::invalid_argument("identifiers are positive");
    // byId_ is indexed by the identifier itself; slot 0 is never filled, and a zero length marks
    // an identifier with no row.
    if (byId_.size() <= static_cast<std::size_t>(id))
        byId_.resize(static_cast<std::size_t>(id) + 1);
    Span span{static_cast<std::uint32_t>(lines_.size()), 0};
    lines_ += std::to_string(id);
    lines_ += '-';
    lines_ += std::to_string(updateCount);
    lines_ += '-';
    lines_ += fields;
    lines_ += "\r\n";
    span.length = static_cast<std::uint32_t>(lines_.size() - span.offset);
    // When an identifier is added again, its span is replaced, so the later line is the one
    // answered; rowCount_ only grows for an identifier not seen before.
    if (byId_[id].length == 0)
        ++rowCount_;
    byId_[id] = span;
}

void AnswerTable::Reserve(std::size_t rows, std::size_t bytes) {
    byId_.reserve(rows + 1);
    lines_.reserve(bytes);
}

void AnswerTable::Finish(std::uint64_t capacity) {
    capacity_ = capacity;
    ids_.clear();
    // 14 bytes per row is only a size guess for "id-count\r\n".
    ids_.reserve(rowCount_ * 14);
    for (std::size_t id = 1; id < byId_.size(); ++id) {
        const Span& span = byId_[id];
        if (span.length == 0)
            continue;
        // The line starts with "id-count-": the ids answer is its first two fields.
        std::string_view line(lines_.data() + span.offset, span.length);
        // For "7-3-Jazz\r\n", the second dash is at index 3, so "7-3" is appended.
        std::size_t second = line.find('-', line.find('-') + 1);
        ids_.append(line.substr(0, second));
        ids_ += "\r\n";
    }
    lines_.shrink_to_fit();
}

std::string AnswerTable::NamesAnswer(const std::vector<IdRange>& ranges) const {
    std::string out;
    if (byId_.empty())
        return out;
    // Two walks: the first sizes the answer, so that it is allocated once.
    auto forEachSpan = [&](auto visit) {
        for (const IdRange& range : ranges) {
            // Ranges reaching past the largest identifier are clipped; identifiers with no row,
            // including 0, are skipped.
            std::uint64_t last = std::min<std::uint64_t>(range.last, byId_.size() - 1);
            for (std::uint64_t id = range.first; id <= last; ++id)
                if (byId_[id].length != 0)
                    visit(byId_[id]);
        }
    };
    std::size_t size = 0;
    forEachSpan([&](const Span& span) { size += span.length; });
    out.reserve(size);
    forEachSpan([&](const Span& span) { out.append(lines_, span.offset, span.length); });
    return out;
}

const AnswerTable& CatalogSnapshot::Table(CatalogTable table) const {
    switch (table) {
    case CatalogTable::Groups:
        return groups;
    case CatalogTable::Items:
        return items;
    case CatalogTable::Streams:
        break;
    }
    return streams;
}

} // namespace quendra::server
