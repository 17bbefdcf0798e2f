#include "studio/render/ExportFraming.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace studio {
namespace {

using Preset = ExportAspectPreset;

TEST(ExportFramingTest, OutputSizeIsTheLargestEvenRectangleOfTheShape) {
    struct Case {
        Preset preset;
        QSizeF source;
        QSizeF expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {Preset::vertical9x16, {1920, 1080}, {608, 1080}},  // 607.5 rounds up, stays even
        {Preset::square, {1920, 1080}, {1080, 1080}},
        {Preset::portrait4x5, {1920, 1080}, {864, 1080}},
        {Preset::wide16x9, {1920, 1080}, {1920, 1080}},
        {Preset::wide16x9, {1440, 1080}, {1440, 810}},
        {Preset::wide16x9, {1921, 1080}, {1920, 1080}},
        {Preset::wide16x9, {1, 1}, {2, 2}},
        {Preset::vertical9x16, {1, 1}, {2, 2}},
        {Preset::square, {1, 1}, {2, 2}},
        {Preset::portrait4x5, {1, 1}, {2, 2}},
        {Preset::original, {100.5, 50.25}, {100.5, 50.25}},
        {Preset::square, {0, 1080}, {0, 1080}},
        {Preset::square, {-4, 1080}, {-4, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.preset) << " " << c.source.width() << "x" << c.source.height());
        EXPECT_EQ(outputSize(c.preset, c.source), c.expected);
    }
    const QSizeF notANumber = outputSize(Preset::square, {nan, 1080});
    EXPECT_TRUE(std::isnan(notANumber.width()));
    EXPECT_EQ(notANumber.height(), 1080);
}

zoom::ViewportFrame atRest(double) { return {}; }

TEST(ExportFramingTest, ATrackIsBuiltOnlyForAShapeASourceAndALength) {
    const ReframeTrack::FocusAt none;
    EXPECT_FALSE(ReframeTrack::make(Preset::original, atRest, none, {1920, 1080}, 5));
    EXPECT_FALSE(ReframeTrack::make(Preset::square, atRest, none, {0, 1080}, 5));
    EXPECT_FALSE(ReframeTrack::make(Preset::square, atRest, none, {1920, 1080}, 0));
    EXPECT_FALSE(ReframeTrack::make(Preset::square, atRest, none, {1920, 1080}, std::nan("")));
    const auto tiny = ReframeTrack::make(Preset::square, atRest, none, {1920, 1080}, 0.001);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->frames.size(), 2u);
    const auto still = ReframeTrack::make(Preset::square, atRest, none, {1920, 1080}, 2);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->frames.size(), 241u);
    for (const auto& frame : still->frames) EXPECT_EQ(frame, (zoom::ViewportFrame{1, {0.5, 0.5}}));
}

// A source of 1875 × 1000 gives a 9:16 window exactly 0.3 of its width.
constexpr QSizeF kWindowOfThreeTenths{1875, 1000};

TEST(ExportFramingTest, TheWindowFollowsAJumpOutsideItsDeadZoneSmoothly) {
    const double k = 1 - std::exp(-1.0 / 54.0);
    EXPECT_NEAR(k, 0.018348104315340175, 1e-15);
    for (const double jumpTo : {0.9, 1.0}) {
        SCOPED_TRACE(jumpTo);
        const ReframeTrack::FocusAt focus = [jumpTo](double t) -> std::optional<zoom::Point> {
            return zoom::Point{t < 1.0 / 240 ? 0.5 : jumpTo, 0.5};
        };
        const auto track = ReframeTrack::make(Preset::vertical9x16, atRest, focus, kWindowOfThreeTenths, 10);
        ASSERT_TRUE(track);
        const double wanted = jumpTo - 0.084;  // 28 % of the window short of the target
        double previous = track->frames[0].anchor.x;
        EXPECT_EQ(previous, 0.5);
        for (std::size_t i = 1; i < track->frames.size(); ++i) {
            const double x = track->frames[i].anchor.x;
            const double expected = std::min(previous + (wanted - previous) * k, 0.85);
            ASSERT_NEAR(x, expected, 1e-12) << "sample " << i;
            ASSERT_LE(x, std::min(wanted, 0.85));
            EXPECT_EQ(track->frames[i].anchor.y, 0.5);  // the whole height is in the window
            previous = x;
        }
        EXPECT_NEAR(previous, std::min(wanted, 0.85), 1e-6);
    }
}

TEST(ExportFramingTest, ZoomsTakeTheWindowOverFromOneAndTwoTenthsOn) {
    const ReframeTrack::FocusAt centred = [](double) { return zoom::Point{0.5, 0.5}; };
    struct Case {
        double magnification;
        zoom::Point anchor;
        zoom::Point expected;
    };
    const Case cases[] = {
        {1.2, {0.45, 0.55}, {0.45, 0.55}},           // the zoom anchor exactly
        {1.5, {0.45, 0.55}, {0.45, 0.55}},
        {1.1, {0.45, 0.55}, {0.475, 0.525}},  // halfway from the followed centre
        {3.0, {0.02, 0.98}, {1.0 / 6, 5.0 / 6}},     // a third-wide window held inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnification);
        const auto zoomed = [&c](double) { return zoom::ViewportFrame{c.magnification, c.anchor}; };
        const auto track = ReframeTrack::make(Preset::square, zoomed, centred, {1000, 1000}, 1);
        ASSERT_TRUE(track);
        // The first window starts from the followed centre (0.5, 0.5).
        const zoom::ViewportFrame first = track->frames.front();
        EXPECT_EQ(first.magnification, c.magnification);
        EXPECT_NEAR(first.anchor.x, c.expected.x, 1e-12);
        EXPECT_NEAR(first.anchor.y, c.expected.y, 1e-12);
    }
}

TEST(ExportFramingTest, AWindowAsTallAsTheSourceStaysCentredOnThatAxis) {
    const ReframeTrack::FocusAt wandering = [](double t) { return zoom::Point{0.2 + 0.05 * t, 0.9}; };
    const auto track = ReframeTrack::make(Preset::vertical9x16, atRest, wandering, {1920, 1080}, 3);
    ASSERT_TRUE(track);
    for (const auto& frame : track->frames) EXPECT_EQ(frame.anchor.y, 0.5);
}

TEST(ExportFramingTest, LookupHoldsTheEndsAndBlendsNeighbours) {
    ReframeTrack track;
    EXPECT_EQ(track.frame(1), (zoom::ViewportFrame{1, {0.5, 0.5}}));
    track.frames = {{1, {0.2, 0.4}}, {2, {0.4, 0.8}}, {3, {0.6, 0.2}}};
    track.duration = 2.0 / 120;
    EXPECT_EQ(track.frame(-1), track.frames.front());
    EXPECT_EQ(track.frame(std::nan("")), track.frames.front());
    EXPECT_EQ(track.frame(5), track.frames.back());
    const zoom::ViewportFrame mean = track.frame(1.0 / 240);
    EXPECT_NEAR(mean.magnification, 1.5, 1e-12);
    EXPECT_NEAR(mean.anchor.x, 0.3, 1e-12);
    EXPECT_NEAR(mean.anchor.y, 0.6, 1e-12);
    track.duration = 0;
    EXPECT_EQ(track.frame(1.0 / 240), track.frames.front());
}

}  // namespace
}  // namespace studio
