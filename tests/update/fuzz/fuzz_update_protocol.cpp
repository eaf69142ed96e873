// libFuzzer target for the update server's text formats: the line splitter,
// the four line parsers, the filter pairs and the splitting of identifier
// ranges into names requests. Checks what every caller relies on, so a
// violated invariant aborts like a crash.
#include "update/UpdateProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

using namespace quendra;

namespace {

// Calls abort rather than throwing, so libFuzzer reports a failed check as a crash and keeps the
// input that caused it.
void Check(bool condition) {
    if (!condition)
        std::abort();
}

// True when part points into whole's memory, which shows a parser returned a view into its input.
// An empty view passes whatever its pointer.
bool Inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

// Every split line must lie within the input and hold no CR, LF or NUL. Each parser is then tried,
// and any success must give nonzero identifiers and views inside the line.
void FuzzLines(std::string_view text) {
    std::vector<std::string_view> lines;
    SplitLines(text, lines);
    for (std::string_view line : lines) {
        Check(Inside(line, text));
        Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
        // Runs only to detect crashes, and its result is ignored.
        ParseIdLine(line);
        GroupLine g;
        if (ParseGroupLine(line, g))
            Check(g.id != 0 && Inside(g.name, line));
        ItemLine it;
        if (ParseItemLine(line, it))
            Check(it.id != 0 && it.groupId != 0 && Inside(it.name, line));
        StreamLine s;
        if (ParseStreamLine(line, s)) {
            Check(s.id != 0 && !s.url.empty());
            Check(Inside(s.filterPairs, line) && Inside(s.name, line) && Inside(s.site, line) &&
                  Inside(s.url, line));
            // \x01 separates name, site and address, so none may remain inside the name or the
            // site.
            Check(s.name.find('\x01') == std::string_view::npos);
            Check(s.site.find('\x01') == std::string_view::npos);
            std::vector<FilterPair> pairs;
            ParseFilterPairs(s.filterPairs, pairs);
            for (const FilterPair& p : pairs)
                Check(p.groupId != 0 && p.itemId != 0);
        }
    }
}

// Takes up to four bytes in memory order. With fewer bytes left the remaining bytes stay zero, and
// data and size move past what was read.
std::int32_t Read32(const std::uint8_t*& data, std::size_t& size) {
    std::int32_t value = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

// Walks the identifiers of a list of ranges one by one.
class IdCursor {
public:
    // Positions on the first range's first identifier. An empty list is Done at once.
    explicit IdCursor(const std::vector<IdRange>& ranges) : ranges_(ranges) { Skip(); }
    bool Done() const { return index_ >= ranges_.size(); }
    std::int64_t Id() const { return next_; }
    void Advance() {
        if (next_ < ranges_[index_].last) {
            ++next_;
            return;
        }
        ++index_;
        Skip();
    }

private:
    void Skip() {
        if (index_ < ranges_.size())
            next_ = ranges_[index_].first;
    }
    // Held by reference, so the vector must outlive the cursor.
    const std::vector<IdRange>& ranges_;
    std::size_t index_ = 0;
    std::int64_t next_ = 0;
};

void FuzzSplitter(const std::uint8_t* data, std::size_t size) {
    // The masks cap the limits at 4095 identifiers and 16383 characters per request.
    const std::size_t maxIds = std::size_t(Read32(data, size) & 0xfff);
    const std::size_t maxText = std::size_t(Read32(data, size) & 0x3fff);
    std::vector<IdRange> ranges;
    std::int64_t total = 0;
    while (size > 0 && total < 20000) {
        const std::int32_t first = Read32(data, size);
        const std::int32_t span = Read32(data, size) & 0x3ff;
        // The sum is done in 64 bits and clamped. For example, first INT32_MAX - 5 with span 10
        // gives INT32_MAX instead of wrapping.
        const std::int32_t last = std::int64_t(first) + span > INT32_MAX ? INT32_MAX : first + span;
        ranges.push_back({first, last});
        total += std::int64_t(last) - first + 1;
    }
    const std::vector<std::string> requests = SplitRangeRequests(ranges, maxIds, maxText);
    IdCursor expected(ranges);
    for (const std::string& text : requests) {
        // Each request must fit maxText, with any limit below 23 treated as 23.
        Check(text.size() <= (maxText < 23 ? 23 : maxText));
        std::vector<IdRange> parsed;
        Check(ParseRangeList(text, parsed) && !parsed.empty());
        std::int64_t ids = 0;
        // Walks each request in step with the original ranges, so together the requests must list
        // every identifier exactly once and in order.
        for (IdCursor sent(parsed); !sent.Done(); sent.Advance(), expected.Advance()) {
            Check(!expected.Done() && sent.Id() == expected.Id());
            ++ids;
        }
        // A limit of 0 still allows one identifier per request.
        Check(ids <= std::int64_t(maxIds < 1 ? 1 : maxIds));
    }
    Check(expected.Done());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the part under test, so one corpus serves both.
    if (data[0] & 1)
        FuzzSplitter(data + 1, size - 1);
    else
        FuzzLines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
