/*
 * Checks the window's opening growth. ShrunkForGrowth centres a 150 by 100 rectangle on the given
 * one, rounding half offsets to even. GrowthSteps lists the rectangles from that start up to a
 * target size, growing in steps of at most 30 pixels and staying centred.
 */
#include "GrowthSteps.h"

#include <gtest/gtest.h>

namespace quendra {
namespace {

TEST(GrowthSteps, ShrinksCentredWithHalvesToEven) {
    // Traced: (624-150)/2 = 237, and (405-100)/2 = 152.5, which rounds to the even 152.
    EXPECT_EQ(ShrunkForGrowth(QRect(0, 0, 624, 405)), QRect(237, 152, 150, 100));
    EXPECT_EQ(ShrunkForGrowth(QRect(10, 10, 195, 145)), QRect(32, 32, 150, 100));
    // A rectangle smaller than 150 by 100 still yields that size, so the offsets go negative:
    // (100-150)/2 = -25.
    EXPECT_EQ(ShrunkForGrowth(QRect(0, 0, 100, 60)), QRect(-25, -20, 150, 100));
}

TEST(GrowthSteps, GrowsInStepsOfThirtyStayingCentred) {
    // 45 more pixels: steps of 30 and 15, moving by 15 and then 8 (7.5 to even).
    const auto steps = GrowthSteps(QRect(100, 100, 150, 100), QSize(195, 145));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], QRect(85, 85, 180, 130));
    EXPECT_EQ(steps[1], QRect(77, 77, 195, 145));
}

TEST(GrowthSteps, EndsAtTheTargetWhateverTheSizes) {
    EXPECT_TRUE(GrowthSteps(QRect(0, 0, 150, 100), QSize(150, 100)).empty());
    EXPECT_TRUE(GrowthSteps(QRect(0, 0, 150, 100), QSize(90, 40)).empty());
    const auto wide = GrowthSteps(QRect(0, 0, 150, 100), QSize(100000, 50));
    ASSERT_FALSE(wide.empty());
    // The height of 50 is below the start's 100, and it stays 100 while the width grows.
    EXPECT_EQ(wide.back().size(), QSize(100000, 100));
    const auto tall = GrowthSteps(QRect(0, 0, 150, 100), QSize(160, 1000));
    EXPECT_EQ(tall.back().size(), QSize(160, 1000));
    EXPECT_EQ(tall.size(), 30u); // 900 / 30
}

} // namespace
} // namespace quendra
