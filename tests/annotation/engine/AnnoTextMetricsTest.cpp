#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeTextMeasurer.h"
#include "GuiApplication.h"
#include "annotation/engine/AnnoTextMetrics.h"
#include "annotation/engine/QtTextMeasurer.h"

namespace annotation {
namespace {

struct Metrics {
    FakeTextMeasurer* fake;
    std::unique_ptr<AnnoTextMetrics> metrics;
};

Metrics makeMetrics() {
    auto fake = std::make_unique<FakeTextMeasurer>();
    FakeTextMeasurer* raw = fake.get();
    return {raw, std::make_unique<AnnoTextMetrics>(std::move(fake))};
}

// Boxes of the closed subpaths of a path, in order.
std::vector<Box> subpathBoxes(const Path& path) {
    std::vector<Box> boxes;
    std::vector<Vec> points;
    for (const PathElement& e : path.elements()) {
        if (e.kind == PathElement::Kind::move && !points.empty()) {
            boxes.push_back(Box::fromPoints(points));
            points.clear();
        }
        if (e.kind != PathElement::Kind::close) points.push_back(e.point);
    }
    if (!points.empty()) boxes.push_back(Box::fromPoints(points));
    return boxes;
}

TEST(AnnoTextMetrics, WidthAndSize) {
    struct Case {
        const char* name;
        TextProps props;
        TextSize size;
    };
    const Case cases[] = {
        {"empty auto-sized box is 16 wide and one line high", TextProps{.fontSize = 20}, {16, 27}},
        {"font size 0 measures as 1", TextProps{.fontSize = 0}, {16, 1.35}},
        {"fixed width is floored",
         TextProps{.fontSize = 10, .w = 100.9, .autoSize = false},
         {100, 13.5}},
        {"fixed width has a floor of 16",
         TextProps{.fontSize = 10, .w = 10.7, .autoSize = false},
         {16, 13.5}},
        // 4 characters of 10 → 40, plus 1.
        {"auto width is the text's width plus 1",
         TextProps{.text = "abcd", .fontSize = 20},
         {41, 27}},
        {"line breaks add lines", TextProps{.text = "ab\nabcdef", .fontSize = 20}, {61, 54}},
        // 100 wide holds 10 characters of 10: "aaaa bbbb" then "cccc".
        {"fixed boxes wrap",
         TextProps{.text = "aaaa bbbb cccc", .fontSize = 20, .w = 100, .autoSize = false},
         {100, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [fake, metrics] = makeMetrics();
        const TextSize size = metrics->textSize(c.props);
        EXPECT_DOUBLE_EQ(size.width, c.size.width);
        EXPECT_DOUBLE_EQ(size.height, c.size.height);
    }
}

TEST(AnnoTextMetrics, AlignmentSharesTheWidthButNotTheEntry) {
    auto [fake, metrics] = makeMetrics();
    const TextProps start{.text = "abc", .fontSize = 10};
    TextProps end = start;
    end.align = TextAlign::end;
    EXPECT_EQ(metrics->layoutWidth(start), metrics->layoutWidth(end));
    EXPECT_EQ(metrics->cacheCounts().widths, 2u);
    const int calls = fake->layoutCalls;
    metrics->textSize(start);
    metrics->textSize(start);
    EXPECT_EQ(fake->layoutCalls, calls + 1);  // the width comes from its cache, the size once
}

TEST(AnnoTextMetrics, UnderlineBarPerLine) {
    auto [fake, metrics] = makeMetrics();
    const TextProps props{.text = "ab\nabcd", .fontSize = 10, .isUnderline = true};
    const std::vector<Box> boxes = subpathBoxes(*metrics->glyphPath(props));
    // Line 1: two glyphs then its bar; line 2: four glyphs then its bar.
    ASSERT_EQ(boxes.size(), 8u);
    const Box firstBar = boxes[2];
    const Box secondBar = boxes[7];
    EXPECT_DOUBLE_EQ(firstBar.w, 10);   // "ab": 2 × 5
    EXPECT_DOUBLE_EQ(secondBar.w, 20);  // "abcd": 4 × 5
    EXPECT_DOUBLE_EQ(firstBar.h, 1);    // thickness 0.6 is raised to 1
    // Centred 1 below the baseline (13.5 − 2.5 = 11).
    EXPECT_DOUBLE_EQ(firstBar.y, 11 + 1 - 0.5);
    EXPECT_DOUBLE_EQ(secondBar.y, firstBar.y + 13.5);

    EXPECT_TRUE(metrics->glyphPath(TextProps{})->isEmpty());
    EXPECT_EQ(
        subpathBoxes(*metrics->glyphPath(TextProps{.text = "ab\nabcd", .fontSize = 10})).size(),
        6u);
}

TEST(AnnoTextMetrics, CachesEmptyWholeAtTheirLimits) {
    auto [fake, metrics] = makeMetrics();
    const auto sized = [](int i) {
        return TextProps{.text = std::to_string(i), .w = 20, .autoSize = false};
    };
    for (int i = 0; i < 513; ++i) metrics->textSize(sized(i));
    EXPECT_EQ(metrics->cacheCounts().sizes, 513u);
    metrics->textSize(sized(513));
    EXPECT_EQ(metrics->cacheCounts().sizes, 1u);

    for (int i = 0; i < 257; ++i) metrics->glyphPath(sized(i));
    EXPECT_EQ(metrics->cacheCounts().glyphPaths, 257u);
    metrics->glyphPath(sized(1000));
    EXPECT_EQ(metrics->cacheCounts().glyphPaths, 1u);
}

TEST(QtTextMeasurer, GlyphsSitInsideTheirLines) {
    ensureGuiApplication();
    AnnoTextMetrics metrics(std::make_unique<QtTextMeasurer>());
    const TextProps props{.text = "Hg\nHg", .fontSize = 40, .isUnderline = true};
    const TextSize size = metrics.textSize(props);
    EXPECT_GT(size.width, 16);
    EXPECT_DOUBLE_EQ(size.height, 2 * 54);
    const auto path = metrics.glyphPath(props);
    ASSERT_FALSE(path->isEmpty());
    std::vector<Vec> points;
    for (const PathElement& e : path->elements()) {
        if (e.kind != PathElement::Kind::close) points.push_back(e.point);
    }
    const Box bounds = Box::fromPoints(points);
    EXPECT_GE(bounds.x, -1);
    EXPECT_GT(bounds.y, 0);
    EXPECT_LE(bounds.maxX(), size.width);
    EXPECT_LE(bounds.maxY(), size.height);
    EXPECT_GT(bounds.h, 54);  // glyphs on both lines
}

// Each family draws in a face of its own: the narrow one sets the same words shorter than the
// default, the rounded one differently again, and their glyphs are not the default's.
TEST(QtTextMeasurer, EachFamilyHasItsOwnFace) {
    ensureGuiApplication();
    AnnoTextMetrics metrics(std::make_unique<QtTextMeasurer>());
    const auto props = [](AnnoFontFamily family) {
        return TextProps{.text = "Rounded or compact", .fontSize = 40, .fontFamily = family};
    };
    const double pro = metrics.textSize(props(AnnoFontFamily::pro)).width;
    const double compact = metrics.textSize(props(AnnoFontFamily::compact)).width;
    const double rounded = metrics.textSize(props(AnnoFontFamily::rounded)).width;
    EXPECT_LT(compact, 0.9 * pro);
    EXPECT_NE(rounded, pro);
    const QString proFace = annoFont(props(AnnoFontFamily::pro)).family();
    EXPECT_NE(annoFont(props(AnnoFontFamily::compact)).family(), proFace);
    EXPECT_NE(annoFont(props(AnnoFontFamily::rounded)).family(), proFace);
    for (const AnnoFontFamily family : {AnnoFontFamily::pro, AnnoFontFamily::compact, AnnoFontFamily::rounded})
        EXPECT_TRUE(hasOwnFace(family)) << "installed with the program";
}

}  // namespace
}  // namespace annotation
