/*
 * Storage for the application-wide skin style and theme name.
 */
#include "foundation/CurrentSkin.h"

namespace quendra {

int CurrentSkin = WinXP;
std::string CurrentSkinFile;

} // namespace quendra
