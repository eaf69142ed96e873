// Small text helpers for data that travels in the update protocol, where a
// line break ends a record and byte 1 separates fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quendra::server {

// Turns every control character (byte 1, CR, LF, tab, NUL ...) into a blank,
// folds runs of blanks into one and trims the ends.
std::string CleanText(std::string_view text);

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, std::size_t maxBytes);

// CleanText, then CutUtf8.
std::string CleanName(std::string_view text, std::size_t maxBytes);

std::string_view Trim(std::string_view text);
bool HasControlCharacter(std::string_view text);

// First non-empty element of a list separated by ';' or ',' (playlists write
// "US;CA" or "English,French"), trimmed.
std::string FirstListElement(std::string_view list);

// Stable 64-bit FNV-1a fingerprint (the same on every build and platform).
std::uint64_t Fingerprint(std::string_view text);

} // namespace quendra::server
