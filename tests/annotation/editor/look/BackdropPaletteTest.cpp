#include <gtest/gtest.h>

#include <QColor>
#include <set>
#include <string>

#include "GuiApplication.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/BackdropPalette.h"

namespace annotation {
namespace {

TEST(BackdropPalette, ThirtyGradientsInPickerOrder) {
    const auto& presets = AnnotationBackgroundGradient::presets();
    ASSERT_EQ(presets.size(), 30u);
    EXPECT_EQ(presets.front().id, "aurora");
    EXPECT_EQ(presets.back().id, "midnight");
    std::set<std::string> ids;
    for (const auto& gradient : presets) {
        SCOPED_TRACE(gradient.id);
        ids.insert(gradient.id);
        std::size_t expected = 3;
        if (gradient.id == "spectrum") expected = 5;
        for (const char* four : {"hyperdrive", "afterglow", "inferno", "candyfloss", "bloodmoon"}) {
            if (gradient.id == four) expected = 4;
        }
        EXPECT_EQ(gradient.colors.size(), expected);
    }
    EXPECT_EQ(ids.size(), 30u);
}

TEST(BackdropPalette, StopsCarryTheirNamesAndExactComponents) {
    const auto& sunburst = AnnotationBackgroundGradient::presets()[12];
    ASSERT_EQ(sunburst.id, "sunburst");
    EXPECT_EQ(sunburst.colors[1],
              (AnnotationBackgroundColor{"sunburst-b", "Sunburst 2", 248 / 255.0, 155 / 255.0,
                                         41 / 255.0, 1}));
    EXPECT_EQ(sunburst.startPoint, (UnitPoint{0, 0}));
    EXPECT_EQ(sunburst.endPoint, (UnitPoint{1, 1}));
    const auto& rose = AnnotationBackgroundGradient::presets()[27];
    EXPECT_EQ(rose.colors[2].title, "Ros\u00e9 3");
    EXPECT_EQ(rose.colors[2].id, "rose-c");
    EXPECT_EQ(AnnotationBackgroundGradient::presets()[0].colors[0].red, 0.043);
}

TEST(BackdropPalette, GrainTileIsTheFixedNoise) {
    const auto& tile = annotationGrainTile();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->size(), QSize(256, 256));
    EXPECT_EQ(tile->format(), QImage::Format_Grayscale8);
    const int expected[] = {123, 151, 210, 166, 56, 49, 47, 183};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(tile->constScanLine(0)[x], expected[x]) << x;
}

TEST(BackdropPalette, CustomColourIsOpaqueAndNamedCustom) {
    QColor picked = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.3f);
    const auto color = AnnotationBackgroundColor::fromCustomColor(picked);
    EXPECT_EQ(color.id, "custom");
    EXPECT_EQ(color.title, "Custom");
    EXPECT_NEAR(color.red, 0.2, 1e-4);
    EXPECT_NEAR(color.blue, 0.6, 1e-4);
    EXPECT_EQ(color.alpha, 1);
    EXPECT_EQ(AnnotationBackgroundColor::fromCustomColor(QColor()),
              (AnnotationBackgroundColor{"custom", "Custom", 0, 0, 0, 1}));
}

TEST(BackdropPalette, WatermarkFontIsAbsentWithoutTheFaces) {
    ensureGuiApplication();
    // None of the faces ships with the test system.
    EXPECT_FALSE(annotationWatermarkFontName());
}

}  // namespace
}  // namespace annotation
