#include <gtest/gtest.h>

#include <QColor>

#include "annotation/engine/AnnotationSwatch.h"
#include "annotation/engine/AnnotationTool.h"

namespace annotation {
namespace {

TEST(AnnotationToolTest, RawValuesMatchExactly) {
    EXPECT_EQ(toolFromRawValue("filledRectangle"), AnnotationTool::filledRectangle);
    EXPECT_EQ(toolFromRawValue("Rectangle"), std::nullopt);
    EXPECT_EQ(toolFromRawValue(""), std::nullopt);
    ASSERT_EQ(kAllAnnotationTools.size(), 15u);
    EXPECT_EQ(kAllAnnotationTools.front(), AnnotationTool::select);
    EXPECT_EQ(kAllAnnotationTools.back(), AnnotationTool::magnifier);
    for (AnnotationTool tool : kAllAnnotationTools) EXPECT_EQ(toolFromRawValue(rawValue(tool)), tool);
}

TEST(AnnotationToolTest, DisplayTexts) {
    EXPECT_EQ(title(AnnotationTool::freehand), "Pen");
    EXPECT_EQ(title(AnnotationTool::numberedCircle), "Number");
    EXPECT_EQ(title(AnnotationTool::highlight), "Spotlight");
    EXPECT_EQ(help(AnnotationTool::select), "Select");
    EXPECT_EQ(help(AnnotationTool::magnifier), "Draw a lens that enlarges what's under it");
    EXPECT_EQ(help(AnnotationTool::marker), "Highlight text like a marker pen; hold Shift for a straight line");
    EXPECT_EQ(shortcut(AnnotationTool::filledRectangle), "\u21E7R");
    EXPECT_EQ(shortcut(AnnotationTool::callout), "K");
    EXPECT_EQ(systemImage(AnnotationTool::blur), "drop");
    for (AnnotationTool tool : kAllAnnotationTools) {
        EXPECT_EQ(isRedaction(tool), tool == AnnotationTool::pixelate || tool == AnnotationTool::blur);
    }
}

TEST(AnnotationSwatchTest, PalettesAndCustomColours) {
    ASSERT_EQ(AnnotationSwatch::palette().size(), 10u);
    EXPECT_EQ(AnnotationSwatch::palette()[1], AnnotationSwatch::defaultRed());
    std::vector<std::string> markers;
    for (const auto& swatch : AnnotationSwatch::markerPalette()) markers.push_back(swatch.id);
    EXPECT_EQ(markers, (std::vector<std::string>{"yellow", "green", "turquoise", "pink", "orange",
                                                 "purple"}));
    for (const auto& swatch : AnnotationSwatch::palette()) {
        const bool light = swatch.id == "yellow" || swatch.id == "white";
        EXPECT_EQ(swatch.contrastColor().alpha, light ? 0.22 : 0.42) << swatch.id;
    }

    const AnnotationSwatch orange = AnnotationSwatch::custom(1, 0.5, 0, 1);
    EXPECT_EQ(orange.id, "custom-255-127-0-255");
    EXPECT_EQ(orange.title, "Custom");
    EXPECT_EQ(orange.green, 0.5);
    EXPECT_EQ(AnnotationSwatch::custom(QColor::fromRgbF(1, 0.5f, 0, 1)).id, "custom-255-127-0-255");
    EXPECT_EQ(AnnotationSwatch::custom(std::nan(""), 1e300, -2, 1).id,
              "custom-0-9007199254740992--510-255");
}

}  // namespace
}  // namespace annotation
