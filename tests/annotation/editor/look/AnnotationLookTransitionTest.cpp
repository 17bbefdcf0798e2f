#include "annotation/editor/look/AnnotationLookTransition.h"

#include <gtest/gtest.h>

namespace annotation {
namespace {

using Look = AnnotationBackgroundSettings;

Look onGradient() {
    Look look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front());
    return look;
}

TEST(AnnotationLookTransition, TheEndsAreTheTwoLooksAndTheAmountsMoveBetween) {
    Look from = onGradient();
    Look to = from;
    to.padding = 0.2;
    to.camera.rotationYDegrees = 24;
    to.alignment = AnnotationBackgroundAlignment::bottomTrailing;
    EXPECT_EQ(lookBetween(from, to, 0), from);
    EXPECT_EQ(lookBetween(from, to, 1), to);
    EXPECT_EQ(lookBetween(from, to, 1.02), to) << "the end of a spring's swing is the new look";
    const Look half = lookBetween(from, to, 0.5);
    EXPECT_DOUBLE_EQ(half.padding, 0.14);
    EXPECT_DOUBLE_EQ(half.camera.rotationYDegrees, 12);
    EXPECT_EQ(half.alignment, to.alignment) << "a position has nothing in between";
}

// A backdrop switched on grows its room from none; one switched off keeps its picture while the
// room closes, and goes at the end. An outline and a focus blur come and go the same way.
TEST(AnnotationLookTransition, WhatComesGrowsFromNothingAndWhatGoesStaysUntilTheEnd) {
    const Look bare;
    Look framed = onGradient();
    framed.border.isEnabled = true;
    framed.border.thickness = 0.01;
    framed.progressiveBlur.isEnabled = true;
    framed.progressiveBlur.strength = 20;

    const Look coming = lookBetween(bare, framed, 0.25);
    EXPECT_EQ(coming.style, framed.style);
    EXPECT_DOUBLE_EQ(coming.padding, 0.25 * framed.padding);
    EXPECT_DOUBLE_EQ(coming.border.thickness, 0.0025);
    EXPECT_DOUBLE_EQ(coming.progressiveBlur.strength, 5);

    const Look going = lookBetween(framed, bare, 0.75);
    EXPECT_EQ(going.style, framed.style);
    EXPECT_DOUBLE_EQ(going.padding, 0.25 * framed.padding);
    EXPECT_TRUE(going.border.isEnabled);
    EXPECT_DOUBLE_EQ(going.border.thickness, 0.0025);
    EXPECT_TRUE(going.progressiveBlur.isEnabled);
    EXPECT_EQ(lookBetween(framed, bare, 1), bare);
}

}  // namespace
}  // namespace annotation
