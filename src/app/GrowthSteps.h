// The main window's opening animation as pure arithmetic: the small start
// rectangle centred on the full one, and the steps of 30 pixels (at most) in
// each direction that grow it back, halves rounded to even.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace quendra {

inline constexpr int kStartWidth = 150, kStartHeight = 100, kGrowthStep = 30;

// The 150 x 100 rectangle that FormCreate gives a window of the given rectangle.
QRect ShrunkForGrowth(const QRect& full);

// Rectangles from start towards target, one per step. Ends after finitely
// many steps whatever the sizes: each step brings at least one dimension
// that is short of its target closer to it.
std::vector<QRect> GrowthSteps(const QRect& start, const QSize& target);

} // namespace quendra
