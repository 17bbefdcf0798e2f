#include <gtest/gtest.h>

#include <algorithm>
#include <QImage>

#include "motion/MotionShotPlanner.h"
#include "platform/ImageAnalysis.h"
#include "platform/TextRecognizer.h"
#include "platform/fake/FakeImageAnalysis.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/linux/LoadedBackends.h"

namespace motion {
namespace {

using annotation::TiltPreset;

MotionTextLine line(const char* text, double x, double y, double w, double h) {
    return {text, QRectF(x, y, w, h)};
}

// Body lines 0.02 high down the page, plus whatever a case adds.
std::vector<MotionTextLine> bodyWith(std::vector<MotionTextLine> extra) {
    std::vector<MotionTextLine> lines;
    for (int i = 0; i < 6; ++i) lines.push_back(line("body text", 0.1, 0.5 + 0.05 * i, 0.6, 0.02));
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

TEST(MotionShotPlanner, HeadingBlocks) {
    // One size only: no headings.
    EXPECT_TRUE(headingBlocks(bodyWith({})).empty());
    // Exactly two lines: the median is the taller, nothing qualifies.
    EXPECT_TRUE(headingBlocks({line("Title", 0, 0, 0.5, 0.1), line("body", 0, 0.3, 0.5, 0.02)}).empty());
    // A title twice the body's height; a two-letter label never counts.
    auto blocks = headingBlocks(bodyWith({line("Big title", 0.1, 0.1, 0.5, 0.04),
                                          line("OK", 0.8, 0.1, 0.05, 0.08)}));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], QRectF(0.1, 0.1, 0.5, 0.04));
    // Two close heading lines one above the other merge; side by side they stay apart,
    // the wider block first.
    blocks = headingBlocks(bodyWith({line("First line", 0.1, 0.1, 0.5, 0.04),
                                     line("Second line", 0.2, 0.16, 0.5, 0.04)}));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], QRectF(0.1, 0.1, 0.6, 0.1));
    blocks = headingBlocks(bodyWith({line("Left title", 0.05, 0.1, 0.3, 0.04),
                                     line("Right title", 0.5, 0.11, 0.4, 0.04)}));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].left(), 0.5);
}

TEST(MotionShotPlanner, Regions) {
    MotionImageFindings findings;
    findings.lines = bodyWith({line("Heading here", 0.1, 0.1, 0.3, 0.05)});
    findings.objects = {
        {QRectF(0, 0, 0.9, 0.9), 0.99},         // too large
        {QRectF(0.5, 0.5, 0.05, 0.05), 0.95},   // too small (0.0025)
        {QRectF(0.2, 0.14, 0.1, 0.1), 0.9},     // centre within 0.16 of the heading's
        {QRectF(0.7, 0.6, 0.2, 0.2), 0.5},
        {QRectF(0.72, 0.62, 0.2, 0.2), 0.8},    // overlaps the one below by far more than 35 %
    };
    findings.attention = {{QRectF(0.6, 0.05, 0.2, 0.15), 0}, {QRectF(0.1, 0.7, 0.2, 0.2), 0}};
    const auto regions = motionRegions(findings);
    // Reading order: the heading and the attention box in one row (left to right), then the
    // more confident object lower down.
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0], QRectF(0.1, 0.1, 0.3, 0.05));
    EXPECT_EQ(regions[1], QRectF(0.6, 0.05, 0.2, 0.15));
    EXPECT_EQ(regions[2], QRectF(0.72, 0.62, 0.2, 0.2));
    EXPECT_TRUE(motionRegions({}).empty());
}

TEST(MotionShotPlanner, BarsOfTheDesktopAreNeverWorthACloseUp) {
    struct Case {
        const char* name;
        QRectF region;
        bool bar;
    };
    const Case cases[] = {
        {"a taskbar along the bottom", QRectF(0.003, 0.977, 0.995, 0.023), true},
        {"its clock in the corner", QRectF(0.875, 0.953, 0.125, 0.047), true},
        {"a menu bar along the top", QRectF(0, 0, 1, 0.025), true},
        {"a dock along the left", QRectF(0, 0.2, 0.05, 0.6), true},
        {"a banner near the top", QRectF(0.3, 0.06, 0.6, 0.05), false},
        {"a window cut off by the right edge", QRectF(0.37, 0.06, 0.63, 0.11), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isDesktopBar(c.region), c.bar) << c.name;
}

// A desktop: a banner read only in part inside its window, the taskbar's line of text taller
// than the body, a line of a terminal read as a heading, a dialog and the terminal framed all
// round, and a bright corner of the screen.
TEST(MotionShotPlanner, WindowsComeBeforeWhatElseStandsOutAndHeadingsBringTheirWindow) {
    MotionImageFindings findings;
    findings.lines = bodyWith({line("S IS THE SECOND SCREEN", 0.443, 0.061, 0.557, 0.055),
                               line("Menu  Terminal  Backup  12:34", 0.003, 0.977, 0.995, 0.023),
                               line("ImageMagick-6", 0.275, 0.153, 0.104, 0.03)});
    findings.frames = {{QRectF(0.368, 0.059, 0.632, 0.111), 1},
                       {QRectF(0.649, 0.556, 0.132, 0.107), 1},
                       {QRectF(0.034, 0.131, 0.377, 0.428), 0.95}};
    findings.objects = {{QRectF(0.891, 0.0, 0.109, 0.188), 0.52}, {QRectF(0.875, 0.953, 0.125, 0.047), 0.3}};
    const auto regions = motionRegions(findings);
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0], QRectF(0.368, 0.059, 0.632, 0.111));  // the banner's whole window
    EXPECT_EQ(regions[1], QRectF(0.034, 0.131, 0.377, 0.428));  // the terminal, for its line
    EXPECT_EQ(regions[2], QRectF(0.649, 0.556, 0.132, 0.107));
    // In a window too large to show whole, a heading is filmed alone.
    findings.frames[2].box = QRectF(0.0, 0.12, 0.8, 0.8);
    const auto alone = motionRegions(findings);
    EXPECT_NE(std::ranges::find(alone, QRectF(0.275, 0.153, 0.104, 0.03)), alone.end());
}

// Every close-up keeps what it aims at inside the frame under its tilt, in every shape of film:
// a wide banner near the top, a terminal at the left, a small title keeps its full zoom.
TEST(MotionShotPlanner, CloseUpsKeepTheirWholeRegionInTheFrame) {
    const std::vector<QRectF> regions = {QRectF(0.29, 0.09, 0.61, 0.05), QRectF(0.04, 0.24, 0.47, 0.52),
                                         QRectF(0.67, 0.58, 0.14, 0.03)};
    const MotionPlan plain = automaticMotionPlan(regions);
    for (const MotionShape shape : {MotionShape::look, MotionShape::wide, MotionShape::square,
                                    MotionShape::portrait, MotionShape::tall}) {
        SCOPED_TRACE(testing::Message() << "shape " << int(shape));
        const MotionLayout layout = MotionLayout::make(backgroundSettings(shape, {}), QSizeF(1920, 1080));
        const MotionPlan fitted = automaticMotionPlan(regions, layout);
        ASSERT_EQ(fitted.shots.size(), 5u);
        for (std::size_t k = 0; k < regions.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(showsWholeRegion(fitted.shots[k + 1], regions[k], layout, fitted.drifts));
            EXPECT_LE(fitted.shots[k + 1].zoom, plain.shots[k + 1].zoom);
            EXPECT_GE(fitted.shots[k + 1].zoom, 1.0);
            EXPECT_EQ(fitted.shots[k + 1].focus, plain.shots[k + 1].focus);
        }
        EXPECT_DOUBLE_EQ(fitted.shots[3].zoom, 2.4);
    }
    // The zoom the size alone gives cuts the banner off when tilted.
    const MotionLayout look = MotionLayout::make(backgroundSettings(MotionShape::look, {}), QSizeF(1920, 1080));
    EXPECT_FALSE(showsWholeRegion(plain.shots[1], regions[0], look, plain.drifts));
}

// The real recogniser and analysis over a real desktop: a terminal, a banner whose first letters
// the recogniser doesn't read, the dialog "Backup finished" and the taskbar.
TEST(MotionShotPlannerOnADesktop, FilmsTheWindowsWholeAndNeverTheTaskbar) {
    const QImage picture(KC_MOTION_TEST_DATA "/desktop-windows.png");
    ASSERT_FALSE(picture.isNull());
    const auto recognizer = platform::makeLoadedTextRecognizer();
    const auto analysis = platform::makeLoadedImageAnalysis();
    const auto regions = motionRegions(findMotionFindings(picture, *recognizer, *analysis));
    ASSERT_FALSE(regions.empty());
    const auto holds = [&](QPointF point) {
        return std::ranges::any_of(regions, [&](const QRectF& r) { return r.contains(point); });
    };
    EXPECT_TRUE(holds(QPointF(0.7, 0.6))) << "the dialog";
    EXPECT_TRUE(holds(QPointF(0.38, 0.1))) << "the banner's first letter";
    EXPECT_TRUE(holds(QPointF(0.04, 0.5))) << "the terminal's left column";
    for (const QRectF& region : regions) {
        EXPECT_FALSE(isDesktopBar(region));
        EXPECT_LT(region.bottom(), 0.97) << "reaches into the taskbar";
    }
    const MotionLayout layout = MotionLayout::make(backgroundSettings(MotionShape::look, {}), QSizeF(picture.size()));
    const MotionPlan plan = automaticMotionPlan(regions, layout);
    for (std::size_t k = 0; k < regions.size(); ++k)
        EXPECT_TRUE(showsWholeRegion(plan.shots[k + 1], regions[k], layout, plan.drifts)) << k;
}

TEST(MotionShotPlanner, Plans) {
    struct Case {
        double side;
        double zoom;
    };
    for (const Case c : {Case{0.04, 2.4}, Case{0.2, 2.4}, Case{0.35, 1.95}, Case{0.5, 1.5},
                         Case{0.9, 1.5}}) {
        EXPECT_DOUBLE_EQ(closeUpZoom(QRectF(0, 0, c.side, c.side / 2)), c.zoom) << c.side;
    }
    EXPECT_EQ(automaticMotionPlan({}), MotionPlan::standard());

    const MotionPlan plan =
        automaticMotionPlan({QRectF(0.1, 0.1, 0.2, 0.1), QRectF(0.5, 0.5, 0.35, 0.2)});
    ASSERT_EQ(plan.shots.size(), 4u);
    EXPECT_EQ(plan.shots[0].angle, TiltPreset::hero);
    EXPECT_EQ(plan.shots[0].hold, 1.0);
    EXPECT_EQ(plan.shots[1].angle, TiltPreset::left);
    EXPECT_DOUBLE_EQ(plan.shots[1].focus.x, 0.2);
    EXPECT_DOUBLE_EQ(plan.shots[1].focus.y, 0.15);
    EXPECT_EQ(plan.shots[1].hold, 1.5);
    EXPECT_EQ(plan.shots[2].angle, TiltPreset::right);
    EXPECT_DOUBLE_EQ(plan.shots[2].zoom, 1.95);
    EXPECT_EQ(plan.shots[3].angle, TiltPreset::flat);
    EXPECT_EQ(plan.shots[3].hold, 1.2);
    EXPECT_EQ(plan.feel, MotionPlan::standard().feel);
    EXPECT_NE(plan.shots[1].id, plan.shots[2].id);
}

TEST(MotionShotPlanner, FindingsInUnitsOfThePicture) {
    platform::FakeTextRecognizer text;
    platform::RecognizedLine title;
    title.text = "Release notes";
    title.box = QRectF(40, 20, 200, 30);
    text.setLines({title});
    platform::FakeImageAnalysis analysis;
    analysis.setSaliency({{{QRectF(0.5, 0.5, 0.2, 0.2), 0.7}}, {{QRectF(0.1, 0.1, 0.3, 0.3), 0.4}}});
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const MotionImageFindings findings = findMotionFindings(picture, text, analysis);
    ASSERT_EQ(findings.lines.size(), 1u);
    EXPECT_EQ(findings.lines[0].box, QRectF(0.1, 0.1, 0.5, 0.15));
    ASSERT_EQ(findings.objects.size(), 1u);
    EXPECT_EQ(findings.objects[0].confidence, 0.7);
    ASSERT_EQ(findings.attention.size(), 1u);

    text.failNextCallWith(platform::TextRecognitionError::RecognitionFailed);
    EXPECT_TRUE(findMotionFindings(picture, text, analysis).lines.empty());
}

}  // namespace
}  // namespace motion
