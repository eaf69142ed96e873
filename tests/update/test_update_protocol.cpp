// The update server's text formats: line splitting, the four line parsers,
// the filter pairs and the identifier ranges of names requests.
#include "update/UpdateProtocol.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace quendra;
using namespace std::string_literals;

namespace {

std::vector<std::string> Lines(std::string_view text) {
    // The views point into text, and the vector copies them into owned strings before text goes
    // away.
    std::vector<std::string_view> views;
    SplitLines(text, views);
    return {views.begin(), views.end()};
}

using V = std::vector<std::string>;

} // namespace

TEST(SplitLines, LineEndsAndZeroByte) {
    const struct {
        std::string text;
        V lines;
    } cases[] = {
        {"", {}},
        {"7-3\r\n", {"7-3"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\rb", {"a", "", "b"}},     // lone CR twice: an empty line between
        {"a\n\r\nb\n", {"a", "", "b"}}, // LF then CR LF
        {"a\r\n\r\n", {"a", ""}},       // final line end adds nothing, the blank line stays
        {"\n", {""}},
        {"a\0b\nc"s, {"a"}}, // a zero byte ends the text
        {"\0abc"s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(c.text);
}

// The whole text must be a decimal int with an optional sign; an empty string, a leading space,
// trailing characters or an out-of-range value all give 0. INT_MIN is written as -2147483647 - 1
// because 2147483648 is not an int literal.
TEST(IntegerField, ValidAndInvalidText) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},        {"-7", -7},
                 {"+5", 5},         {"", 0},
                 {"x", 0},          {"4x", 0},
                 {" 4", 0},         {"2147483647", 2147483647},
                 {"2147483648", 0}, {"-2147483648", -2147483647 - 1},
                 {"+-1", 0},        {"-", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IntegerField(c.text), c.value) << c.text;
}

// ParseIdLine always yields a result. In these cases a line without a dash is read as the count
// alone ("12" gives count 12), and any field that is not an integer becomes 0 ("5-3-1" gives count
// 0 because "3-1" is no integer).
TEST(ParseIdLine, NeverSkipsAndMalformedGivesZero) {
    const struct {
        const char* line;
        int id, count;
    } cases[] = {
        {"7-3", 7, 3}, {"", 0, 0},    {"12", 0, 12},   {"-5", 0, 5},
        {"a-3", 0, 3}, {"5-x", 5, 0}, {"5-3-1", 5, 0},
    };
    for (const auto& c : cases) {
        const IdLine parsed = ParseIdLine(c.line);
        EXPECT_EQ(parsed.id, c.id) << c.line;
        EXPECT_EQ(parsed.count, c.count) << c.line;
    }
}

TEST(ParseGroupLine, RulesAndSkips) {
    GroupLine g;
    // The name is everything after the second dash, so it may contain dashes itself.
    ASSERT_TRUE(ParseGroupLine("3-9-Rock - Pop", g));
    EXPECT_EQ(g.id, 3);
    EXPECT_EQ(g.count, 9);
    EXPECT_EQ(g.name, "Rock - Pop");
    ASSERT_TRUE(ParseGroupLine("3-x-", g)); // a count that is no number is 0; empty name
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.name, "");
    // The line is rejected for an identifier that is 0, negative or not a number, an empty count
    // field, or a missing name field.
    for (const char* bad : {"-3-1-a", "3-1", "0-1-a", "x-1-a", "3--1-a", "", "3"})
        EXPECT_FALSE(ParseGroupLine(bad, g)) << bad;
}

TEST(ParseItemLine, RulesAndSkips) {
    ItemLine it;
    ASSERT_TRUE(ParseItemLine("10-2-3-Germany-East", it));
    EXPECT_EQ(it.id, 10);
    EXPECT_EQ(it.count, 2);
    EXPECT_EQ(it.groupId, 3);
    EXPECT_EQ(it.name, "Germany-East");
    // The group identifier must be a positive number, and empty count or group fields are
    // rejected, as is a missing name field.
    for (const char* bad : {"10-2-0-x", "10-2-x-y", "10-2-3", "0-2-3-x", "10--3-x", "10-2--x"})
        EXPECT_FALSE(ParseItemLine(bad, it)) << bad;
}

TEST(ParseStreamLine, FieldsAndMarker) {
    StreamLine s;
    // The filter pairs end at the first ";-", so the name may contain ";-"; byte 1 separates name,
    // site and url, and the url keeps its dashes and semicolons.
    ASSERT_TRUE(ParseStreamLine("5-1-;1-5;2-7;-Name;-x\x01site\x01mms://u-r;l", s));
    EXPECT_EQ(s.id, 5);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.filterPairs, "1-5;2-7");
    EXPECT_EQ(s.name, "Name;-x");
    EXPECT_EQ(s.site, "site");
    EXPECT_EQ(s.url, "mms://u-r;l");

    ASSERT_TRUE(ParseStreamLine("5-1-;-N\x01\x01u", s)); // no filters, empty site
    EXPECT_EQ(s.filterPairs, "");
    EXPECT_EQ(s.name, "N");
    EXPECT_EQ(s.site, "");
    EXPECT_EQ(s.url, "u");
    // The field must start with a character the parser drops: ";-" at the very start.
    ASSERT_TRUE(ParseStreamLine("5-1-;-\x01\x01u", s));
    EXPECT_EQ(s.name, "");
}

TEST(ParseStreamLine, Skips) {
    StreamLine s;
    const std::string bad[] = {
        "5-1-;1-5;N\x01s\x01u", // no ";-" marker
        "5-1-;-N\x01s",         // one byte 1 after the marker
        "5-1-;-N s u",          // none
        "5-1-;-N\x01s\x01",     // nothing after the second byte 1
        "0-1-;-N\x01s\x01u",    // identifier 0
        "-1-;-N\x01s\x01u",     // begins with "-"
        "5",
    };
    for (const std::string& line : bad)
        EXPECT_FALSE(ParseStreamLine(line, s)) << testing::PrintToString(line);
}

TEST(ParseFilterPairs, PairsWithZeroAreSkipped) {
    // Pairs are separated by ";". A pair whose group or item reads as 0, including fields that are
    // not numbers, is dropped, and empty entries between separators are ignored.
    const struct {
        const char* text;
        std::vector<std::pair<int, int>> pairs;
    } cases[] = {
        {"", {}},
        {"1-5;2-7", {{1, 5}, {2, 7}}},
        {"0-5;3-0;3-5-1;4-4", {{4, 4}}}, // 3-5-1 gives item 0
        {";;1-2;;", {{1, 2}}},
        {"-5;x-3;7", {}},
    };
    for (const auto& c : cases) {
        std::vector<FilterPair> pairs;
        ParseFilterPairs(c.text, pairs);
        std::vector<std::pair<int, int>> got;
        for (const FilterPair& p : pairs)
            got.emplace_back(p.groupId, p.itemId);
        EXPECT_EQ(got, c.pairs) << c.text;
    }
}

TEST(RangeCollector, ConsecutiveIdsInListOrderShareARange) {
    RangeCollector ranges;
    // Only an id exactly one above the previous one extends the current range; the list is never
    // sorted, so 3 after 9 starts a new range.
    for (int id : {4, 5, 6, 9, 3})
        ranges.Add(id);
    EXPECT_EQ(FormatRanges(ranges.Finish()), "4-6,9-9,3-3");
    // IdCount counts every added id (5 here), not the number of ranges.
    EXPECT_EQ(ranges.IdCount(), 5);

    RangeCollector descending; // 6,5 is not consecutive upwards
    for (int id : {6, 5, 2147483647, 1})
        descending.Add(id);
    EXPECT_EQ(FormatRanges(descending.Finish()), "6-6,5-5,2147483647-2147483647,1-1");
}

namespace {
// Every identifier of the ranges, in order.
std::vector<std::int64_t> Expand(const std::vector<IdRange>& ranges) {
    std::vector<std::int64_t> ids;
    // The 64-bit counter keeps ++id from overflowing when a range ends at INT_MAX.
    for (const IdRange& r : ranges)
        for (std::int64_t id = r.first; id <= r.last; ++id)
            ids.push_back(id);
    return ids;
}
} // namespace

TEST(SplitRangeRequests, LimitsHoldAndEveryIdIsSentOnceInOrder) {
    // Every other identifier: the worst case for the text length.
    std::vector<IdRange> scattered;
    // Ids 1000001, 1000003, ... give 5,000 single ranges. Each "1000001-1000001" is 15 characters
    // plus a comma, so 496 fit in 7,950 characters (496 × 16 − 1 = 7,935) but 497 do not, and
    // 5,000 / 496 rounds up to 11 requests.
    for (int id = 1000001; id < 1000001 + 2 * 5000; id += 2)
        scattered.push_back({id, id});
    const std::vector<IdRange> inputs[] = {
        {{1, 4500}},                       // one long range is cut at 2,000 ids
        scattered,                         // 5,000 single ranges: the text limit bites first
        {{5, 5}, {1, 1999}, {3000, 3001}}, // 2,000 then the rest
        {},
    };
    for (const auto& ranges : inputs) {
        // At most 2,000 ids and 7,950 characters per request; every request must parse back, be
        // non-empty, and together give every id once, in order.
        const auto requests = SplitRangeRequests(ranges, 2000, 7950);
        std::vector<IdRange> sent;
        for (const std::string& text : requests) {
            EXPECT_LE(text.size(), 7950u);
            std::vector<IdRange> parsed;
            ASSERT_TRUE(ParseRangeList(text, parsed)) << text;
            EXPECT_LE(Expand(parsed).size(), 2000u);
            EXPECT_FALSE(parsed.empty());
            sent.insert(sent.end(), parsed.begin(), parsed.end());
        }
        EXPECT_EQ(Expand(sent), Expand(ranges));
    }
    EXPECT_EQ(SplitRangeRequests({{1, 4500}}, 2000, 8000),
              (std::vector<std::string>{"1-2000", "2001-4000", "4001-4500"}));
    EXPECT_EQ(SplitRangeRequests(scattered, 2000, 7950).size(), 11u); // 496 ranges a request
}

TEST(SplitRangeRequests, TinyTextLimitStillSendsEveryId) {
    // Even with a zero text limit each request carries at least one range, so no id is lost; a
    // negative end prints as a double dash.
    const auto requests = SplitRangeRequests({{-2147483647 - 1, -2147483647}}, 2000, 0);
    EXPECT_EQ(requests, (std::vector<std::string>{"-2147483648--2147483647"}));
}

TEST(ParseRangeList, ReadsWhatFormatRangesWrites) {
    std::vector<IdRange> ranges;
    ASSERT_TRUE(ParseRangeList("4-6,9-9,-3--1", ranges));
    EXPECT_EQ(FormatRanges(ranges), "4-6,9-9,-3--1");
    // A single number, a missing end, a reversed range, a trailing comma, letters or a value
    // beyond int are each rejected.
    for (const char* bad : {"4", "4-", "-4", "6-4", "1-2,", "a-b", "1-99999999999"})
        EXPECT_FALSE(ParseRangeList(bad, ranges)) << bad;
}
