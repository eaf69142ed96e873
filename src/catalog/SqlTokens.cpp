/*
 * Splits SQL text into tokens of the dialect. Next looks at the first byte to choose a kind, then
 * scans to that kind's end: a run of spaces, a word, a number, a quoted token or a one- or
 * two-character symbol. TokenizeSql moves forward by each token's length, so tokens lie end to end
 * and point into the caller's text, which must outlive them. UnquoteSqlToken and EqualsNoCase help
 * callers read the tokens they get.
 */
#include "catalog/SqlTokens.h"

#include "catalog/DatabaseUtils.h"

namespace quendra {
namespace {

bool IsSpace(unsigned char c) {
    // Every byte up to the space, control characters and NUL included, counts as space.
    return c <= ' ';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
// Bytes of multi-byte UTF-8 characters count as letters, so names may hold them.
bool IsWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    // '$' may continue a word but never start one.
    return IsWordStart(c) || IsDigit(c) || c == '$';
}

// End of a quoted token starting at begin; a doubled closing character
// stands for itself.
size_t QuotedEnd(std::string_view sql, size_t begin, char close) {
    // Starts after the opening character. A doubled ']' is not an escape, so "[a]]" ends at the
    // first ']'. Example "a""b": the pair of quotes is skipped and the scan returns 6, the full
    // length.
    size_t i = begin + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    throw DbError("Unterminated " + std::string(1, sql[begin]) + " in SQL statement");
}

// Also handles the ".5" case that Next sends here. An exponent is taken only when digits follow,
// so in "2e+" the "+" is left as a symbol.
size_t NumberEnd(std::string_view sql, size_t i) {
    while (i < sql.size() && IsDigit(sql[i]))
        ++i;
    if (i < sql.size() && sql[i] == '.') {
        ++i;
        while (i < sql.size() && IsDigit(sql[i]))
            ++i;
    }
    if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t j = i + 1;
        if (j < sql.size() && (sql[j] == '+' || sql[j] == '-'))
            ++j;
        if (j < sql.size() && IsDigit(sql[j])) {
            i = j;
            while (i < sql.size() && IsDigit(sql[i]))
                ++i;
        }
    }
    // Letters glued to digits ("12abc") stay in the token, which is then no
    // number at all, as SQLite sees it.
    while (i < sql.size() && IsWordChar(sql[i]))
        ++i;
    return i;
}

size_t SymbolEnd(std::string_view sql, size_t i) {
    static constexpr std::string_view twoChar[] = {"<=", ">=", "<>", "!=", "||", "=="};
    // Near the end of the text substr returns a shorter view, which matches no pair and yields one
    // byte. Any other byte, such as '?' or '(', is a one-byte symbol.
    for (std::string_view op : twoChar)
        if (sql.substr(i, 2) == op)
            return i + 2;
    return i + 1;
}

SqlToken Next(std::string_view sql, size_t begin) {
    const auto c = static_cast<unsigned char>(sql[begin]);
    size_t end = begin + 1;
    SqlTokenKind kind = SqlTokenKind::Symbol;
    if (IsSpace(c)) {
        kind = SqlTokenKind::Space;
        while (end < sql.size() && IsSpace(sql[end]))
            ++end;
    } else if (IsWordStart(c)) {
        kind = SqlTokenKind::Word;
        while (end < sql.size() && IsWordChar(sql[end]))
            ++end;
    } else if (IsDigit(c) || (c == '.' && begin + 1 < sql.size() && IsDigit(sql[begin + 1]))) {
        kind = SqlTokenKind::Number;
        end = NumberEnd(sql, begin);
    } else if (c == '"') {
        kind = SqlTokenKind::DoubleText;
        end = QuotedEnd(sql, begin, '"');
    } else if (c == '\'') {
        kind = SqlTokenKind::SingleText;
        end = QuotedEnd(sql, begin, '\'');
    } else if (c == '[') {
        kind = SqlTokenKind::Bracketed;
        end = QuotedEnd(sql, begin, ']');
    } else {
        end = SymbolEnd(sql, begin);
    }
    return {kind, sql.substr(begin, end - begin)};
}

} // namespace

std::vector<SqlToken> TokenizeSql(std::string_view sql) {
    std::vector<SqlToken> tokens;
    size_t i = 0;
    while (i < sql.size()) {
        tokens.push_back(Next(sql, i));
        // Each kind consumes at least one byte, so the loop always ends.
        i += tokens.back().text.size();
    }
    return tokens;
}

std::string UnquoteSqlToken(const SqlToken& token) {
    // Expects a quoted or bracketed token of at least two characters. Bracketed content is kept as
    // it is, since ']' has no escape.
    const std::string_view inner = token.text.substr(1, token.text.size() - 2);
    if (token.kind == SqlTokenKind::Bracketed)
        return std::string(inner);
    const char quote = token.text.front();
    std::string out;
    out.reserve(inner.size());
    // After copying a quote character the next one is skipped. For example, 'it''s' becomes it's.
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == quote)
            ++i; // skip the second of a doubled pair
    }
    return out;
}

// Folds ASCII letters only; bytes of 0x80 and above must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace quendra
