// The skin in force for the whole application: a style number 0 to 5 and,
// for style 0, the name of a theme file under "Skins/".
#pragma once

#include <string>

namespace quendra {

enum SkinStyle : int {
    FromThemeFile = 0,
    MacOS = 1,
    WinXP = 2,
    DeepBlue = 3,
    Protein = 4,
    BlueGlass = 5,
};

extern int CurrentSkin;             // starts as WinXP (2)
extern std::string CurrentSkinFile; // theme name used when CurrentSkin is 0

} // namespace quendra
