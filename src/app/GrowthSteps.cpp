/*
 * Centres a kStartWidth x kStartHeight rectangle inside the full window rectangle, then lists the
 * rectangles that grow it back by at most kGrowthStep per side per step. Each step moves left and
 * top by half of that side's growth, so the centre stays put.
 */
#include "GrowthSteps.h"

#include "foundation/Common.h"

#include <algorithm>

namespace quendra {

QRect ShrunkForGrowth(const QRect& full) {
    const int left = full.left() + RoundHalfEven((full.width() - kStartWidth) / 2.0);
    // Halves are rounded to even. For a full height of 405, the offset is RoundHalfEven(152.5) =
    // 152.
    const int top = full.top() + RoundHalfEven((full.height() - kStartHeight) / 2.0);
    return QRect(left, top, kStartWidth, kStartHeight);
}

std::vector<QRect> GrowthSteps(const QRect& start, const QSize& target) {
    std::vector<QRect> steps;
    int left = start.left(), top = start.top();
    int width = start.width(), height = start.height();
    // Once a side has reached its target, its step is 0 (or negative) and is skipped. The loop
    // runs until the slower side arrives.
    while (width < target.width() || height < target.height()) {
        const int w = std::min(target.width() - width, kGrowthStep);
        if (w > 0) {
            // From width 150 to 624 there are 16 steps. Fifteen are of 30, each moving left by 15,
            // and the last is of 24, moving left by 12. That is 237 in all, the offset
            // ShrunkForGrowth gave.
            left -= RoundHalfEven(w / 2.0);
            width += w;
        }
        const int h = std::min(target.height() - height, kGrowthStep);
        if (height < target.height()) {
            top -= RoundHalfEven(h / 2.0);
            height += h;
        }
        steps.emplace_back(left, top, width, height);
    }
    return steps;
}

} // namespace quendra
