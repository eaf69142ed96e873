// The settings file: INI text with "[Section]" lines and "Key=Value" lines.
// Section and key names compare without regard to ASCII case. A missing file,
// section or key gives the caller's default. Writes replace the file
// atomically, keeping every other line (comments and garbage included).
#pragma once

#include <string>

namespace quendra {

inline constexpr std::size_t kMaxSettingLength = 2047;

// An empty file name means SettingsFileName.
int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue,
                   const std::string& fileName = "");
bool WriteSettingInt(const std::string& section, const std::string& key, int value,
                     const std::string& fileName = "");
// The value comes back cut to its first 2047 bytes (never inside a UTF-8 sequence).
std::string ReadSettingString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& fileName = "");
bool WriteSettingString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName = "");

} // namespace quendra
