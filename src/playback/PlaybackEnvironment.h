// What the program's main() does for the player engines.
#pragma once

namespace quendra {

// Before the QApplication is made: native host windows must not turn their
// sibling widgets native (those would no longer be painted).
void PreparePlaybackEnvironment();

// Right after the QApplication is made: the engines' libraries need the C
// locale's number format, which QApplication changes, and GStreamer must be
// initialised once.
void AfterApplicationCreated();

} // namespace quendra
