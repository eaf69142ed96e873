// The four pictures of the video window's toolbar, drawn at 31 x 31:
// 0 bigger, 1 smaller, 2 fit to window, 3 full screen.
#pragma once

#include <QIcon>

namespace quendra {

QIcon ToolbarImage(int index);

} // namespace quendra
