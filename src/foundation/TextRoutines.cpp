#include "foundation/TextRoutines.h"

#include <algorithm>
#include <cctype>

namespace quendra {

std::string AsciiLower(std::string_view view) {
    std::string text(view);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        // Only A to Z change, one byte for one byte, so positions in the lowered copy match the
        // original.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return text;
}

int PosFrom(const std::string& find, const std::string& text, int start, bool ignoreCase) {
    if (start < 1)
        start = 1;
    // An empty find matches at start, as long as start is at most one past the end.
    if (find.empty())
        return static_cast<std::size_t>(start) <= text.size() + 1 ? start : 0;
    // Rejects a start from which find cannot fit. For text "abc" and find "c", the last allowed
    // start is 3, which returns 3.
    if (find.size() > text.size() ||
        static_cast<std::size_t>(start) > text.size() - find.size() + 1)
        return 0;
    const std::string haystack = ignoreCase ? AsciiLower(text) : text;
    const std::string needle = ignoreCase ? AsciiLower(find) : find;
    const auto found = haystack.find(needle, static_cast<std::size_t>(start - 1));
    return found == std::string::npos ? 0 : static_cast<int>(found + 1);
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement,
                bool ignoreCase, bool restart) {
    // Both refusals are checked before any change, so text is either fully processed or left
    // untouched.
    if (restart && PosFrom(find, replacement, 1, ignoreCase) != 0)
        return;
    if (!restart && (find.empty() || PosFrom(find, replacement, 2, ignoreCase) != 0))
        return;
    int p = PosFrom(find, text, 1, ignoreCase);
    while (p != 0) {
        text.replace(static_cast<std::size_t>(p - 1), find.size(), replacement);
        // Without restart, the next search begins one byte after the replacement's start. Example:
        // text "aa", find "a" and replacement "ab" give "abab".
        p = PosFrom(find, text, restart ? 1 : p + 1, ignoreCase);
    }
}

std::string TrimControls(const std::string& text) {
    // Compares unsigned bytes, so UTF-8 bytes of 128 and above are kept.
    auto isControl = [](unsigned char c) { return c <= 32; };
    auto first = std::find_if_not(text.begin(), text.end(), isControl);
    // For all-control text, first is not before last, which gives the empty string.
    auto last = std::find_if_not(text.rbegin(), text.rend(), isControl).base();
    return first < last ? std::string(first, last) : std::string();
}

namespace {

// Length of a leading URI scheme ("name" of "name:"), or 0.
std::size_t SchemeLength(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return 0;
    std::size_t i = 1;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' ||
                            s[i] == '-' || s[i] == '.'))
        ++i;
    // Returns the colon's index, which equals the scheme's length: "news:x" gives 4, and "c:"
    // gives 1.
    return i < s.size() && s[i] == ':' ? i : 0;
}

// "host:8080/path" is a host with a port, not a scheme.
bool ColonStartsPort(const std::string& s, std::size_t colon) {
    std::size_t i = colon + 1;
    const std::size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    // Needs at least one digit, followed by the end of the text or by '/', '?' or '#'.
    return i > digitsStart && (i == s.size() || s[i] == '/' || s[i] == '?' || s[i] == '#');
}

} // namespace

std::optional<std::string> AddressToOpen(const std::string& address) {
    const std::string s = TrimControls(address);
    if (s.empty())
        return std::nullopt;
    const std::string low = AsciiLower(s);
    // Prefix tests use the lowered copy, but the trimmed original is returned with its case kept.
    if (low.starts_with("mailto:") || low.starts_with("http://") || low.starts_with("https://"))
        return s;
    if (low.starts_with("/") || low.starts_with("\\") || low.starts_with(".") ||
        low.starts_with("~"))
        return std::nullopt; // local or network path
    const std::size_t scheme = SchemeLength(low);
    if (scheme != 0 && (scheme == 1 || !ColonStartsPort(low, scheme)))
        return std::nullopt; // drive letter or a scheme other than the web's
    return "http://" + s;
}

} // namespace quendra
