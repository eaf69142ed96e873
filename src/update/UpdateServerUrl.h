// The update server's base URL: setting "ServerURL" of section "Update".
#pragma once

#include <string>

namespace quendra {

inline constexpr const char* kDefaultUpdateServerUrl = "http://127.0.0.1:8080/";

// The setting of settingsFile (empty: the program's settings file), trimmed
// and ending in "/"; the default when it is empty or missing.
std::string UpdateServerUrl(const std::string& settingsFile = "");

// A base URL as the scripts are appended to it: trimmed, ending in "/".
std::string NormalizeServerUrl(const std::string& url);

} // namespace quendra
