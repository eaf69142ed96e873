/*
 * Parses comma-separated identifier ranges into IdRange values and keeps a running total of the
 * identifiers they cover. It stops at the first piece that is malformed or that pushes the total
 * over the limit. Refuse returns a result with ok false, the reason set and no ranges.
 */
#include "server/RangeList.h"

#include <charconv>
#include <limits>

namespace quendra::server {

namespace {

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    // More than ten digits cannot fit in 32 bits, so such text is refused before conversion.
    // Parsing into 64 bits then catches ten-digit values above the 32-bit maximum. Blanks and
    // empty text fail.
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() ||
        v > std::numeric_limits<std::uint32_t>::max())
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

RangeListResult Refuse(std::string why) {
    RangeListResult result;
    result.error = std::move(why);
    return result;
}

} // namespace

RangeListResult ParseRangeList(std::string_view text, std::uint64_t maxIdentifiers) {
    RangeListResult result;
    std::uint64_t total = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::string_view piece = text.substr(start, comma - start);
        std::size_t dash = piece.find('-');
        IdRange range;
        // A piece splits at its first dash, so 3-4-5 fails because 4-5 is not a number.
        bool ok = dash == std::string_view::npos
                      ? ParseNumber(piece, range.first)
                      : ParseNumber(piece.substr(0, dash), range.first) &&
                            ParseNumber(piece.substr(dash + 1), range.last);
        if (dash == std::string_view::npos)
            range.last = range.first;
        if (!ok || range.first > range.last)
            return Refuse("malformed range \"" + std::string(piece.substr(0, 40)) + "\"");
        // Counts inclusively and checks the total after each piece: "1-3,7,10-12" adds 3, 1 and 3
        // for a total of 7.
        total += std::uint64_t(range.last) - range.first + 1;
        if (total > maxIdentifiers)
            return Refuse("the ranges cover more than " + std::to_string(maxIdentifiers) +
                          " identifiers");
        result.ranges.push_back(range);
        if (comma == text.size())
            break;
        start = comma + 1;
        // An empty piece inside the list, as in 1,,2, fails as malformed; only a trailing comma
        // gets its own message.
        if (start == text.size())
            return Refuse("range list ends with a comma");
    }
    result.ok = true;
    return result;
}

} // namespace quendra::server
