// Theme files (".sui") for style 0: a colour set in INI text.
//
//   ; comments start with ";" or "#"
//   [Theme]
//   Name=Night                (optional, informative)
//   [Colors]
//   Window=#1E1E24
//   WindowText=#E0E0E0
//   ...                       (every name of kSkinColourNames, SkinStyles.h)
//
// Each line is blank, a comment, a "[Section]" line or a "Key=Value" line.
// Keys compare without regard to case; a colour is "#RRGGBB", "#AARRGGBB"
// or an SVG colour name. A file is a valid theme when it parses, has a
// [Colors] section and that section gives every colour of the set; keys the
// program does not know are ignored. docs/skins.md has a complete example.
#pragma once

#include "foundation/ui/SkinStyles.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace quendra {

class SkinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks a theme file; throws SkinError naming the file and the fault.
SkinColours ReadThemeFile(const std::string& path);

// The theme-file object that every window and message box shares under style 0.
class TFileTheme {
public:
    // Loads a theme. A path that exists nowhere (also not as a file of that
    // name in the executable's folder) keeps the previous theme, without an
    // error; a file that is not a valid theme throws SkinError and keeps it too.
    void SetThemeFile(const std::string& path);
    const std::string& ThemeFile() const { return themeFile_; }
    // The loaded colour set; empty until a theme file has been read.
    const std::optional<SkinColours>& Colours() const { return colours_; }

private:
    std::string themeFile_;
    std::optional<SkinColours> colours_;
};

} // namespace quendra
