// Desktop services of the foundation: opening web addresses and sizing by
// the screen's resolution.
#pragma once

#include <string>

namespace quendra {

// Opens a web or mail address in the user's desktop handler. Addresses that
// must not be opened (see AddressToOpen) are dropped without a message; a
// desktop failure is left to the desktop.
void OpenURL(const std::string& address);

// A pixel size designed for 96 dots per inch at the primary screen's logical
// dots per inch (96 without a screen), rounded half to even.
int ScaleByDPI(int value);

} // namespace quendra
