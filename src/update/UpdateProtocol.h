// The text formats of the update server: line splitting, the ids line, the
// three names lines, the filter pairs of a stream, and the identifier ranges
// sent with a names request. Plain C++ with no other dependency, so the
// parsers can be fuzzed on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendra {

// Splits an answer into lines. CR LF, a lone CR and a lone LF each end a
// line; a final line end adds no empty line; a zero byte ends the text. The
// views point into text.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines);

// Decimal integer text with an optional sign; anything else, or a value
// outside 32 bits, counts as 0.
std::int32_t IntegerField(std::string_view text);

// Ids line "id-count". Never rejected: a malformed line yields identifier 0.
struct IdLine {
    std::int32_t id = 0;
    std::int32_t count = 0;
};
IdLine ParseIdLine(std::string_view line);

// Names lines. Each parser returns false for a line that breaks a rule; the
// views point into the line.
struct GroupLine {
    std::int32_t id = 0;
    std::int32_t count = 0;
    std::string_view name;
};
bool ParseGroupLine(std::string_view line, GroupLine& out);

struct ItemLine {
    std::int32_t id = 0;
    std::int32_t count = 0;
    std::int32_t groupId = 0;
    std::string_view name;
};
bool ParseItemLine(std::string_view line, ItemLine& out);

// "id-count-;g-i;g-i;-name\x01site\x01url"
struct StreamLine {
    std::int32_t id = 0;
    std::int32_t count = 0;
    std::string_view filterPairs; // between the field's first ";" and the ";-" marker
    std::string_view name;
    std::string_view site;
    std::string_view url;
};
bool ParseStreamLine(std::string_view line, StreamLine& out);

struct FilterPair {
    std::int32_t groupId = 0;
    std::int32_t itemId = 0;
};
// "g-i;g-i": ";" separates pairs; a pair with a 0 is skipped.
void ParseFilterPairs(std::string_view text, std::vector<FilterPair>& pairs);

// A run of consecutive identifiers first..last.
struct IdRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int64_t Count() const { return std::int64_t(last) - first + 1; }
};

// Collects identifiers in the order given into ranges: an identifier one
// above the open range's last extends it, any other opens a new range.
class RangeCollector {
public:
    void Add(std::int32_t id);
    const std::vector<IdRange>& Finish(); // closes the open range
    std::int64_t IdCount() const { return idCount_; }

private:
    std::vector<IdRange> ranges_;
    bool open_ = false;
    IdRange current_;
    std::int64_t idCount_ = 0;
};

// "4-6,9-9,3-3"
std::string FormatRanges(const std::vector<IdRange>& ranges);

// Cuts the ranges, in their order, into request lists of at most maxIds
// identifiers and at most maxTextLength characters each; a range that does
// not fit is split. maxTextLength is raised to the longest single range text
// when smaller, so every identifier is always sent.
std::vector<std::string> SplitRangeRequests(const std::vector<IdRange>& ranges, std::size_t maxIds,
                                            std::size_t maxTextLength);

// Parses a range list back ("a-b,c-d"); false when malformed. The test
// server and the fuzz target read requests with it.
bool ParseRangeList(std::string_view text, std::vector<IdRange>& ranges);

} // namespace quendra
