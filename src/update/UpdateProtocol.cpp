/*
 * Reads and writes the text formats of the update protocol. Answers are split into lines, and each
 * line into dash-separated numeric fields followed by text fields. Requested identifiers are
 * written as "first-last" ranges joined by commas. RangeCollector merges runs of consecutive
 * identifiers, FormatRanges writes them out, SplitRangeRequests cuts them into strings bounded by
 * an identifier count and a text length, and ParseRangeList reads such a string back. Numeric
 * fields that do not parse read as 0, and the line parsers reject 0 wherever an identifier is
 * required.
 */
#include "update/UpdateProtocol.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace quendra {

// Text after the first NUL byte is ignored. A line ends at "\r", "\n" or "\r\n". A final line
// without an ending is kept, but nothing is added for an ending at the very end. Example:
// "a\r\nb\n\nc" gives "a", "b", "" and "c". The views point into text, so its storage must outlive
// lines.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
}

// Returns 0 for anything that is not a whole decimal int32: empty text, trailing characters or
// out-of-range values. from_chars does not accept a leading '+', so one '+' is stripped first,
// while "++5" and "+-5" still give 0.
std::int32_t IntegerField(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return 0;
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return 0;
    return value;
}

// A line without a dash sets only count and leaves id as IdLine initialises it; "12-3" gives id 12
// and count 3.
IdLine ParseIdLine(std::string_view line) {
    IdLine out;
    const std::size_t dash = line.find('-');
    if (dash == std::string_view::npos) {
        out.count = IntegerField(line);
        return out;
    }
    out.id = IntegerField(line.substr(0, dash));
    out.count = IntegerField(line.substr(dash + 1));
    return out;
}

namespace {

// Takes the integer before the next "-" of rest and moves rest past that
// "-". The "-" must exist and must not be the first character.
bool TakeNumberField(std::string_view& rest, std::int32_t& value) {
    // Because a dash at the start is refused, a negative number can never be read by this helper.
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0)
        return false;
    value = IntegerField(rest.substr(0, dash));
    rest.remove_prefix(dash + 1);
    return true;
}

// Takes the text before the next byte 1 of rest and moves rest past it.
bool TakeTextField(std::string_view& rest, std::string_view& value) {
    const std::size_t sep = rest.find('\x01');
    if (sep == std::string_view::npos)
        return false;
    value = rest.substr(0, sep);
    rest.remove_prefix(sep + 1);
    return true;
}

} // namespace

// Example: "7-3-Rock-Pop" gives id 7, count 3 and name "Rock-Pop", since the name keeps any
// further dashes. An id of 0, which is also what an unparsable id reads as, rejects the line.
bool ParseGroupLine(std::string_view line, GroupLine& out) {
    std::string_view rest = line;
    if (!TakeNumberField(rest, out.id) || out.id == 0)
        return false;
    if (!TakeNumberField(rest, out.count))
        return false;
    out.name = rest;
    return true;
}

bool ParseItemLine(std::string_view line, ItemLine& out) {
    std::string_view rest = line;
    if (!TakeNumberField(rest, out.id) || out.id == 0)
        return false;
    if (!TakeNumberField(rest, out.count))
        return false;
    if (!TakeNumberField(rest, out.groupId) || out.groupId == 0)
        return false;
    out.name = rest;
    return true;
}

bool ParseStreamLine(std::string_view line, StreamLine& out) {
    std::string_view rest = line;
    if (!TakeNumberField(rest, out.id) || out.id == 0)
        return false;
    if (!TakeNumberField(rest, out.count))
        return false;
    const std::size_t marker = rest.find(";-");
    if (marker == std::string_view::npos)
        return false;
    // The field's leading ";" is dropped; with the marker at the very start
    // that ";" is the marker's own and the pair text is empty.
    out.filterPairs = marker == 0 ? std::string_view() : rest.substr(1, marker - 1);
    rest.remove_prefix(marker + 2);
    if (!TakeTextField(rest, out.name) || !TakeTextField(rest, out.site))
        return false;
    if (rest.empty())
        return false;
    out.url = rest;
    return true;
}

// Empty pieces and pieces starting with '-' are skipped, as are pairs with a zero or unparsable
// number. Example: "1-2;;0-5;3-4" gives (1,2) and (3,4).
void ParseFilterPairs(std::string_view text, std::vector<FilterPair>& pairs) {
    pairs.clear();
    while (true) {
        const std::size_t semi = text.find(';');
        std::string_view pair = text.substr(0, semi);
        const std::size_t dash = pair.find('-');
        if (dash != std::string_view::npos && dash != 0) {
            FilterPair p{IntegerField(pair.substr(0, dash)), IntegerField(pair.substr(dash + 1))};
            if (p.groupId != 0 && p.itemId != 0)
                pairs.push_back(p);
        }
        if (semi == std::string_view::npos)
            break;
        text.remove_prefix(semi + 1);
    }
}

// The open range is extended only when id is exactly one above its last value, compared in 64 bits
// so that a last of INT32_MAX cannot overflow. Example: 4, 5, 6, 9 gives 4-6 and, after Finish,
// 9-9. A repeated id starts a new range, and idCount_ counts every call.
void RangeCollector::Add(std::int32_t id) {
    ++idCount_;
    if (open_ && std::int64_t(id) == std::int64_t(current_.last) + 1) {
        current_.last = id;
        return;
    }
    if (open_)
        ranges_.push_back(current_);
    current_ = {id, id};
    open_ = true;
}

// Closing the open range makes a second Finish add nothing. ranges_ is not cleared, so a later Add
// continues the same list.
const std::vector<IdRange>& RangeCollector::Finish() {
    if (open_)
        ranges_.push_back(current_);
    open_ = false;
    return ranges_;
}

namespace {
void AppendRange(std::string& text, std::int32_t first, std::int32_t last) {
    if (!text.empty())
        text += ',';
    text += std::to_string(first);
    text += '-';
    text += std::to_string(last);
}

std::size_t RangeTextLength(std::int32_t first, std::int32_t last) {
    return std::to_string(first).size() + 1 + std::to_string(last).size();
}
} // namespace

std::string FormatRanges(const std::vector<IdRange>& ranges) {
    std::string text;
    for (const IdRange& r : ranges)
        AppendRange(text, r.first, r.last);
    return text;
}

// Ranges are emitted in pieces cut at the identifiers left before maxIds. When a piece does not
// fit the current text, that request is flushed and the piece is retried in an empty one. Example
// with maxIds 3: the range 1-5 becomes the requests "1-3" and "4-5".
std::vector<std::string> SplitRangeRequests(const std::vector<IdRange>& ranges, std::size_t maxIds,
                                            std::size_t maxTextLength) {
    constexpr std::size_t kLongestRange = 23; // "-2147483648--2147483648"
    // Raising the limits to one identifier and to the longest possible range text lets any piece
    // fit an empty request, so the loop always progresses.
    maxIds = std::max<std::size_t>(maxIds, 1);
    maxTextLength = std::max(maxTextLength, kLongestRange);
    std::vector<std::string> requests;
    std::string text;
    std::size_t ids = 0;
    const auto flush = [&] {
        if (!text.empty())
            requests.push_back(std::move(text));
        text.clear();
        ids = 0;
    };
    for (const IdRange& range : ranges) {
        std::int64_t first = range.first;
        // A reversed range is treated as the single identifier first.
        const std::int64_t last = std::max<std::int64_t>(range.last, range.first);
        while (first <= last) {
            if (ids == maxIds)
                flush();
            const std::int64_t take = std::min<std::int64_t>(last - first + 1, maxIds - ids);
            const auto a = static_cast<std::int32_t>(first);
            const auto b = static_cast<std::int32_t>(first + take - 1);
            const std::size_t needed = RangeTextLength(a, b) + (text.empty() ? 0 : 1);
            if (text.size() + needed > maxTextLength) {
                flush();
                continue;
            }
            AppendRange(text, a, b);
            ids += static_cast<std::size_t>(take);
            first += take;
        }
    }
    flush();
    return requests;
}

namespace {
// Unlike IntegerField, empty text is rejected here instead of reading as 0, and '+' is not
// accepted.
bool WholeNumber(std::string_view text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}
} // namespace

// Empty text is a valid empty list. Every other item must be "first-last" with whole int32 numbers
// and last not below first, or false is returned with the items read so far left in ranges.
// Example: "1-3,-5--2" gives 1..3 and -5..-2.
bool ParseRangeList(std::string_view text, std::vector<IdRange>& ranges) {
    ranges.clear();
    if (text.empty())
        return true;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // The first number may carry a sign, so the separator is searched from the second byte.
        const std::size_t dash = item.size() > 1 ? item.find('-', 1) : std::string_view::npos;
        if (dash == std::string_view::npos)
            return false;
        const std::string_view a = item.substr(0, dash);
        const std::string_view b = item.substr(dash + 1);
        std::int32_t first = 0;
        std::int32_t last = 0;
        if (!WholeNumber(a, first) || !WholeNumber(b, last) || last < first)
            return false;
        ranges.push_back({first, last});
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

} // namespace quendra
