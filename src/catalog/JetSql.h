// Translation of the catalog's SQL dialect to SQLite. Token based: string
// literals, identifiers and keywords are recognised before anything changes.
//   TOP n                 -> LIMIT n at the end of the same SELECT
//   "text"                -> 'text' (apostrophes doubled)
//   Now()                 -> julianday('now','localtime')
//   YEAR(x)/MONTH(x)/DAY(x) -> CAST(strftime('%Y'|'%m'|'%d', x) AS INTEGER)
//   CREATE TABLE types    -> MEMO/VARCHAR(n) TEXT COLLATE NOCASE (text compares and
//                            sorts without regard to ASCII case), LOGICAL INTEGER,
//                            DATE REAL
// TRUE, FALSE and "?" placeholders pass through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace quendra {

std::string TranslateJetSql(std::string_view jetSql); // throws DbError on malformed text

} // namespace quendra
