// One published state of the catalog: for each table the ids answer, ready
// to send, and the names line of every identifier, so that answering is
// copying. Immutable once built; requests share it while a refresh builds
// the next one.
#pragma once

#include "server/RangeList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::server {

enum class CatalogTable { Groups, Items, Streams };

class AnswerTable {
public:
    // Rows may come in any order; the ids answer lists them by identifier.
    void Add(int id, int updateCount, std::string_view fields);
    void Reserve(std::size_t rows, std::size_t bytes);
    void Finish(std::uint64_t capacity);

    const std::string& IdsAnswer() const { return ids_; }
    // The lines of the identifiers in ranges, in range order; identifiers
    // that are not published are skipped.
    std::string NamesAnswer(const std::vector<IdRange>& ranges) const;
    // The most identifiers a names request may ask for.
    std::uint64_t Capacity() const { return capacity_; }
    std::size_t RowCount() const { return rowCount_; }

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::string lines_;
    std::vector<Span> byId_; // index: identifier
    std::string ids_;
    std::uint64_t capacity_ = 0;
    std::size_t rowCount_ = 0;
};

struct CatalogSnapshot {
    AnswerTable groups, items, streams;
    const AnswerTable& Table(CatalogTable table) const;
};

} // namespace quendra::server
