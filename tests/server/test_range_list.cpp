/*
 * Checks ParseRangeList on the Ids parameter form: comma-separated ranges "first-last" or a single
 * number, kept in request order. The second argument is a capacity that the lengths of all ranges
 * together must not exceed. A refused input must carry an error message. Each case lists the text,
 * the capacity, the expected outcome and the expected pairs.
 */
#include "server/RangeList.h"

#include <gtest/gtest.h>

namespace quendra::server {
namespace {

struct RangeCase {
    const char* text;
    std::uint64_t limit;
    bool ok;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

TEST(RangeList, AcceptsTheClientsFormAndRefusesEverythingElse) {
    // Lengths add up: 1-3 and 2-4 make 3 + 3 = 6 identifiers against a limit of 5, though they
    // cover only 4; 99999999999 does not fit in 32 bits, and a space is refused.
    const RangeCase cases[] = {
        {"", 10, true, {}},
        {"1-3,7-7,10-12", 20, true, {{1, 3}, {7, 7}, {10, 12}}},
        {"9-9,3-3", 20, true, {{9, 9}, {3, 3}}}, // the order of the request is kept
        {"7", 20, true, {{7, 7}}},
        {"1-5", 5, true, {{1, 5}}}, // exactly the capacity
        {"1-6", 5, false, {}},      // one beyond
        {"1-3,2-4", 5, false, {}},  // overlapping ranges still count twice
        {"1-4294967295", 100, false, {}},
        {"3-1", 20, false, {}},
        {"1-3,", 20, false, {}},
        {",1-3", 20, false, {}},
        {"1--3", 20, false, {}},
        {"-3", 20, false, {}},
        {"a-b", 20, false, {}},
        {"1-3;4-5", 20, false, {}},
        {"99999999999-99999999999", 20, false, {}},
        {"1 -3", 20, false, {}},
    };
    // A refused case is checked only for its message; an accepted one compares its ranges as
    // (first, last) pairs.
    for (const RangeCase& c : cases) {
        RangeListResult r = ParseRangeList(c.text, c.limit);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(r.error.empty()) << c.text;
            continue;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
        for (const IdRange& range : r.ranges)
            got.emplace_back(range.first, range.last);
        EXPECT_EQ(got, c.ranges) << c.text;
    }
}

} // namespace
} // namespace quendra::server
