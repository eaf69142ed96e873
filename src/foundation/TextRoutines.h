// Small text routines shared by the update, the video window and the channel
// actions. Texts are UTF-8; ignoring case lower-cases ASCII letters only,
// which keeps byte positions unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// 1-based position of the first occurrence of find in text at start or later, or 0.
int PosFrom(const std::string& find, const std::string& text, int start, bool ignoreCase);

// Replaces every occurrence in place. With restart the search begins again at
// the start after each replacement, and a replacement that contains find is
// refused as a whole; without restart the search goes on one character after
// the replacement's start, and a call that could never end (empty find, or a
// replacement holding find beyond its first character) leaves text unchanged.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement,
                bool ignoreCase, bool restart);

// Removes leading and trailing blanks and control characters (codes 0 to 32).
std::string TrimControls(const std::string& text);

std::string AsciiLower(std::string_view text);

// The address that OpenURL hands to the desktop, or nothing when it must not
// be opened. Web and mail addresses only: http, https and mailto; an address
// without a scheme gets "http://" in front; local paths, "file:", drive-like
// "x:" paths, other schemes and empty addresses are refused.
std::optional<std::string> AddressToOpen(const std::string& address);

} // namespace quendra
