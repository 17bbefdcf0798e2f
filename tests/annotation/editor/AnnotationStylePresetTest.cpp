#include "annotation/editor/AnnotationStylePreset.h"

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {
namespace {

namespace json = foundation::json;

void store(platform::Defaults& defaults, std::string text) {
    settings::write(defaults, settings::annotationStylePreset, foundation::Data{std::move(text)});
}

constexpr const char* kRequired =
    R"("selectedToolRawValue":"arrow","swatchID":"blue","strokeWidth":6,"redactionDensity":0.8,)"
    R"("textFontName":"rounded","textFontSize":30,"textIsBold":false,"textIsItalic":true,)"
    R"("textIsUnderline":true,"textAlignmentRawValue":2)";

TEST(AnnotationStylePresetTest, NothingStoredGivesDefaults) {
    platform::Defaults defaults;
    const AnnotationStylePreset preset = AnnotationStylePreset::load(defaults);
    EXPECT_EQ(preset, AnnotationStylePreset{});
    const AnnoCurrentStyle style = preset.applied({});
    EXPECT_EQ(preset.tool(), AnnotationTool::rectangle);
    EXPECT_EQ(style.currentSwatch, AnnotationSwatch::defaultRed());
    EXPECT_EQ(style.currentStrokeWidth, 4);
    EXPECT_EQ(style.currentRedactionDensity, 0.55);
    EXPECT_EQ(style.currentFontFamily, AnnoFontFamily::pro);
    EXPECT_EQ(style.currentTextFontSize, 48);
    EXPECT_TRUE(style.currentTextIsBold);
    EXPECT_EQ(style.currentTextAlign, TextAlign::start);
    EXPECT_EQ(style.currentDash, DashStyle::solid);
    EXPECT_FALSE(style.currentArrowCurved);
    EXPECT_EQ(style.currentArrowheadStart, Arrowhead::none);
    EXPECT_FALSE(style.currentBoxRounded);
    EXPECT_EQ(style.currentMarkerSwatch.id, "yellow");
    EXPECT_EQ(style.currentMagnifierZoom, 2);
}

TEST(AnnotationStylePresetTest, StoredValuesNeedTheRequiredKeys) {
    platform::Defaults defaults;
    store(defaults, std::string("{") + kRequired + "}");
    AnnotationStylePreset preset = AnnotationStylePreset::load(defaults);
    EXPECT_EQ(preset.tool(), AnnotationTool::arrow);
    EXPECT_EQ(preset.resolvedSwatch().id, "blue");
    EXPECT_EQ(preset.fontFamily(), AnnoFontFamily::rounded);
    EXPECT_EQ(preset.engineTextAlign(), TextAlign::middle);
    EXPECT_EQ(preset.markerSwatch().id, "yellow");  // no markerSwatchID
    EXPECT_EQ(preset.zoom(), 2);                    // no magnifierZoom
    EXPECT_EQ(preset.strokeWidth, 6);

    // A missing required key, or no record at all: all defaults.
    for (const std::string& bad :
         {std::string(R"({"selectedToolRawValue":"arrow","swatchID":"blue","strokeWidth":6,)"
                      R"("redactionDensity":0.8,"textFontName":"x","textIsBold":true,)"
                      R"("textIsItalic":true,"textIsUnderline":true,"textAlignmentRawValue":2})"),
          std::string("not json")}) {
        store(defaults, bad);
        EXPECT_EQ(AnnotationStylePreset::load(defaults), AnnotationStylePreset{}) << bad;
    }
    // An optional value that can't be read (a wrong type, a custom swatch without alpha) is left
    // out, and the rest stays.
    for (const std::string& partly :
         {std::string("{") + kRequired + R"(,"arrowIsCurved":"yes"})",
          std::string("{") + kRequired + R"(,"customSwatch":{"id":"c","title":"Custom","red":1,"green":0,"blue":0}})"}) {
        store(defaults, partly);
        EXPECT_EQ(AnnotationStylePreset::load(defaults), preset) << partly;
    }
}

TEST(AnnotationStylePresetTest, ResolvedSwatchAndFallbacks) {
    AnnotationStylePreset preset;
    struct Case {
        std::string swatchID;
        bool custom;
        std::string expected;
    };
    for (const Case& c : {Case{"blue", false, "blue"}, Case{"", false, "red"},
                          Case{"Blue", false, "red"}, Case{"red", true, "custom-0-0-255-255"}}) {
        preset.swatchID = c.swatchID;
        preset.customSwatch.reset();
        if (c.custom) preset.customSwatch = CodableSwatch::from(AnnotationSwatch::custom(0, 0, 1, 1));
        EXPECT_EQ(preset.resolvedSwatch().id, c.expected) << c.swatchID;
    }
    preset.selectedToolRawValue = "Pen";
    preset.textFontName = "SF Pro";
    preset.lineDashRawValue = "wavy";
    preset.markerSwatchID = "red";  // not a marker colour
    EXPECT_EQ(preset.tool(), AnnotationTool::rectangle);
    EXPECT_EQ(preset.fontFamily(), AnnoFontFamily::pro);
    EXPECT_EQ(preset.dash(), DashStyle::solid);
    EXPECT_EQ(preset.markerSwatch().id, "yellow");
    preset.textAlignmentRawValue = 1;
    EXPECT_EQ(preset.engineTextAlign(), TextAlign::end);
    preset.textAlignmentRawValue = 4;
    EXPECT_EQ(preset.engineTextAlign(), TextAlign::start);
}

TEST(AnnotationStylePresetTest, SaveWritesCustomSwatchOnlyWhenPresentAndReadsBack) {
    platform::Defaults defaults;
    AnnotationStylePreset preset;
    preset.swatchID = "blue";
    preset.lineDashRawValue = "dashed";
    preset.arrowIsCurved = true;
    preset.magnifierZoom = 3;
    preset.save(defaults);
    std::string bytes = settings::read(defaults, settings::annotationStylePreset)->bytes;
    EXPECT_EQ(bytes.find("customSwatch"), std::string::npos);
    EXPECT_EQ(bytes.rfind(R"({"selectedToolRawValue":"rectangle","swatchID":"blue",)", 0), 0u);
    EXPECT_EQ(AnnotationStylePreset::load(defaults), preset);

    preset.customSwatch = CodableSwatch::from(AnnotationSwatch::custom(0.1, 0.2, 0.3, 0.4));
    preset.save(defaults);
    bytes = settings::read(defaults, settings::annotationStylePreset)->bytes;
    EXPECT_NE(bytes.find(R"("customSwatch":{"id":"custom-25-51-76-102","title":"Custom","red":0.1,)"
                         R"("green":0.2,"blue":0.3,"alpha":0.4})"),
              std::string::npos);
    EXPECT_EQ(AnnotationStylePreset::load(defaults), preset);
}

}  // namespace
}  // namespace annotation
