/*
 * Byte-level helpers that remove control bytes and fold blank runs, cut text on a UTF-8 sequence
 * boundary, trim, pick a list's first element and hash with FNV-1a. Every test looks at single
 * bytes below 0x80, so the bytes of multibyte UTF-8 characters pass through untouched.
 */
#include "server/TextClean.h"

namespace quendra::server {

namespace {
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}
bool IsBlank(unsigned char c) {
    return c == ' ' || IsControl(c);
}
} // namespace

std::string CleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (unsigned char c : text) {
        if (IsBlank(c)) {
            // A blank is remembered only once output exists and written only before the next kept
            // byte, so leading and trailing blanks vanish: " a\t\tb\n" gives "a b".
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank)
            out.push_back(' ');
        pendingBlank = false;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string CutUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes so the cut lands on a sequence start.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    // A cut may end on a blank that CleanText kept inside the text; dropping it keeps the result
    // trimmed.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string CleanName(std::string_view text, std::size_t maxBytes) {
    return CutUtf8(CleanText(text), maxBytes);
}

std::string_view Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

bool HasControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (IsControl(c))
            return true;
    return false;
}

std::string FirstListElement(std::string_view list) {
    std::size_t start = 0;
    // The <= lets the piece after the last separator be examined; for ";, US ;CA" the first two
    // pieces are empty and "US" is returned.
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(";,", start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view piece = Trim(list.substr(start, end - start));
        if (!piece.empty())
            return std::string(piece);
        start = end + 1;
    }
    return {};
}

std::uint64_t Fingerprint(std::string_view text) {
    // The 64-bit FNV offset basis and prime; XOR before multiply is what makes this the 1a
    // variant.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace quendra::server
