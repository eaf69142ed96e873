// The identifier ranges of a names request: "1-3,7-7,10-12". A client cannot
// make the server work without bound: a list that expands to more
// identifiers than the table has ever given out is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::server {

struct IdRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

struct RangeListResult {
    bool ok = false;
    std::string error; // why the list was refused
    std::vector<IdRange> ranges;
};

// Accepts ranges "a-b" (a <= b) and, leniently, a bare "a"; an empty text is
// an empty list. Refuses anything else, and any list whose ranges together
// cover more than maxIdentifiers identifiers.
RangeListResult ParseRangeList(std::string_view text, std::uint64_t maxIdentifiers);

} // namespace quendra::server
