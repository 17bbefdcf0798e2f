#include "ui/TileEmphasis.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Steps frames until the emphasis rests; the number of frames it took.
int framesToRest(TileEmphasis& emphasis) {
    int frames = 0;
    while (emphasis.step(kFrameSeconds) && frames < 600) ++frames;
    return frames;
}

TEST(TileEmphasisTest, HoverEasesInAndOutOverTheQuickCurve) {
    TileEmphasis emphasis;
    emphasis.setHovered(true);
    EXPECT_EQ(emphasis.hover(), 0) << "nothing shows before the first frame";
    emphasis.step(0.06);
    EXPECT_GT(emphasis.hover(), 0.5) << "ease-out: more than half way at half time";
    EXPECT_LT(emphasis.hover(), 1);
    emphasis.step(0.06);
    EXPECT_EQ(emphasis.hover(), 1);
    EXPECT_FALSE(emphasis.isMoving());

    emphasis.setHovered(false);
    emphasis.step(0.12);
    EXPECT_EQ(emphasis.hover(), 0);
}

TEST(TileEmphasisTest, SelectionSpringsAndSettlesExactly) {
    TileEmphasis emphasis;
    emphasis.setSelected(true, false);
    emphasis.step(kFrameSeconds);
    EXPECT_GT(emphasis.selection(), 0);
    EXPECT_LT(emphasis.selection(), 1);
    const int frames = framesToRest(emphasis);
    EXPECT_LT(frames, 120) << "a spring of response 0.26 settles well within two seconds";
    EXPECT_EQ(emphasis.selection(), 1);
    EXPECT_TRUE(emphasis.isSelected());

    // The spring passes its target on the way; what shows stays within 0 … 1.
    TileEmphasis away(true);
    away.setSelected(false, false);
    for (int i = 0; i < 60; ++i) {
        away.step(kFrameSeconds);
        EXPECT_GE(away.selection(), 0);
        EXPECT_LE(away.selection(), 1);
    }
}

TEST(TileEmphasisTest, ReduceMotionLandsTheSelectionAtOnceButHoverStillEases) {
    TileEmphasis emphasis;
    emphasis.setSelected(true, true);
    EXPECT_EQ(emphasis.selection(), 1);
    emphasis.setHovered(true);
    EXPECT_TRUE(emphasis.isMoving()) << "hover eases whatever the setting";
    emphasis.setSelected(false, true);
    EXPECT_EQ(emphasis.selection(), 0);
}

}  // namespace
}  // namespace ui
