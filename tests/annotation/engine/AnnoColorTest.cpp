#include <gtest/gtest.h>

#include "annotation/engine/AnnoColor.h"
#include "annotation/engine/AnnotationSwatch.h"

namespace annotation {
namespace {

TEST(AnnoColor, HexParsing) {
    struct Case {
        const char* text;
        AnnoColor color;
    };
    const Case cases[] = {
        {"#abc", {0xaa / 255.0, 0xbb / 255.0, 0xcc / 255.0, 1}},
        {"##ff0000#", {1, 0, 0, 1}},
        {"zz", {0, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
        // Only the lowest 24 bits count: no alpha from eight digits.
        {"#aabbccdd", {0xbb / 255.0, 0xcc / 255.0, 0xdd / 255.0, 1}},
        {"3182ed", {0x31 / 255.0, 0x82 / 255.0, 0xed / 255.0, 1}},
        // Reading stops at the first character that is no digit.
        {"#12zz56", {0, 0, 0x12 / 255.0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorFromHex(c.text), c.color);
    }
}

TEST(AnnoColor, ChromeAndContrast) {
    EXPECT_EQ(AnnoChromeColors::accent(Appearance::dark), colorFromHex("#3182ed"));
    EXPECT_EQ(AnnoChromeColors::handleFill(Appearance::dark), colorFromHex("#2a2a2c"));
    EXPECT_EQ(AnnoChromeColors::handleFill(Appearance::light), AnnoColor::white());
    EXPECT_EQ(AnnoChromeColors::marqueeFill(Appearance::light),
              colorFromHex("#1f8fff").withAlpha(0.24));
    EXPECT_EQ(AnnoChromeColors::marqueeFill(Appearance::dark),
              colorFromHex("#1f91ff").withAlpha(0.2));

    const AnnotationSwatch white = AnnotationSwatch::defaultWhite();
    const AnnotationSwatch navy{"navy", "Navy", 0, 0, 0.5, 1};
    EXPECT_EQ(white.contrastColor(), AnnoColor::black(0.22));
    EXPECT_EQ(navy.contrastColor(), AnnoColor::white(0.42));
    EXPECT_EQ(white.inkColor(), AnnoColor::black());
    EXPECT_EQ(navy.inkColor(), AnnoColor::white());
}

}  // namespace
}  // namespace annotation
