// Splits a statement of the catalog's SQL dialect into tokens. Every byte of
// the input belongs to exactly one token, so joining the texts gives the input
// back; the translator rewrites tokens, never raw text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendra {

enum class SqlTokenKind {
    Space,      // blanks and control characters
    Word,       // keyword, name or function name
    Number,     // 12, 1.5, 2e3
    DoubleText, // "text" (the dialect's string literal)
    SingleText, // 'text'
    Bracketed,  // [name]
    Symbol,     // operators and punctuation, one or two characters
};

struct SqlToken {
    SqlTokenKind kind;
    std::string_view text;
};

// Throws DbError for an unterminated literal or bracketed name.
std::vector<SqlToken> TokenizeSql(std::string_view sql);

// Content of a quoted token with its doubled quote characters made single.
std::string UnquoteSqlToken(const SqlToken& token);

bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace quendra
