// ilStreams: the images of the grid's pop-up menu, drawn at start so the
// program ships no image files for them. 0 run, 1 web site, 2 add to
// favorites, 3 remove from favorites.
#pragma once

#include <QIcon>

#include <array>

namespace quendra {

std::array<QIcon, 4> MakeStreamIcons();

} // namespace quendra
