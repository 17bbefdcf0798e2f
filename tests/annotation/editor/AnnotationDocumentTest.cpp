#include "annotation/editor/AnnotationDocument.h"

#include <gtest/gtest.h>

#include <cmath>

#include "annotation/engine/ShapeFixtures.h"

namespace annotation {
namespace {

namespace json = foundation::json;

constexpr const char* kBackground =
    R"({"style":{"solid":{"_0":{"id":"w","title":"White","red":1,"green":1,"blue":1,"alpha":1}}},)"
    R"("padding":40,"cornerRadius":12,"shadow":0.5,"aspectRatio":"auto","alignment":"center"})";

std::expected<AnnotationDocument, json::DecodeError> decode(const std::string& text) {
    return json::decode<AnnotationDocument>(text, json::Coding::History);
}

AnnotationDocument sampleDocument() {
    AnnotationDocument document;
    document.shapes = {rectangleAt("a", 10, 20, 100, 50), arrowAt("b", {0, 0}, {50, 50})};
    document.bindings = {bindingOf("b", "a", ArrowTerminal::end)};
    StoredGradient gradient{"g", "Dusk", {{"c1", "One", 1, 0, 0, 1}, {"c2", "Two", 0, 0, 1, 0.5}},
                            0, 0, 1, 1};
    document.background.style.value = gradient;
    document.background.padding = 64;
    document.background.shadowStyle = "soft";
    document.background.aspectRatio = "sixteenNine";
    document.background.camera = StoredCameraSettings{2, 0.1, -0.1, 12, -8, 0, 0, 3, 30, 1.2};
    document.background.progressiveBlur =
        StoredProgressiveBlurSettings{true, "bleed", "radial", 0.4, 0.3, 0.2, 0.5, 0.5, 90, false};
    document.background.border = StoredScreenshotBorder{true, {"red", "Red", 0.97, 0.22, 0.2, 1}, 3, 1};
    document.background.watermark = StoredWatermark{true, "draft", 0.5, 24, -30, 0.2, {0, 0, 0, 1}};
    document.background.windowFrame = "browser";
    document.background.browserAddress = "example.org";
    return document;
}

TEST(AnnotationDocumentTest, RoundTripsEveryRecordInKeyOrder) {
    const AnnotationDocument document = sampleDocument();
    const auto bytes = encodeAnnotationDocument(document);
    ASSERT_TRUE(bytes) << bytes.error().description;
    EXPECT_EQ(bytes->rfind(R"({"version":2,"baseImageFileName":"","shapes":[)", 0), 0u);
    EXPECT_NE(bytes->find(R"("background":{"style":{"gradient":{"_0":{"id":"g",)"), std::string::npos);
    const auto back = decode(*bytes);
    ASSERT_TRUE(back) << back.error().description;
    EXPECT_EQ(*back, document);

    for (const StoredBackgroundStyle& style :
         {StoredBackgroundStyle{}, StoredBackgroundStyle{StoredBackgroundStyle::CustomWallpaper{"/w.png"}}}) {
        AnnotationDocument other;
        other.background.style = style;
        EXPECT_EQ(decode(*encodeAnnotationDocument(other)).value(), other);
    }
    AnnotationDocument none;
    EXPECT_NE(encodeAnnotationDocument(none)->find(R"("style":{"none":{}})"), std::string::npos);
}

TEST(AnnotationDocumentTest, VersionDecidesWhetherMarksAreRead) {
    const std::string marks = R"("shapes":"not an array","bindings":7,)";
    // No version: version 1, marks not looked at even when malformed.
    auto old = decode(std::string("{") + marks + R"("background":)" + kBackground + "}");
    ASSERT_TRUE(old) << old.error().description;
    EXPECT_EQ(old->version, 1);
    EXPECT_TRUE(old->shapes.empty());
    // Version 2 or 3 reads them; marks that can't be read are left out, the look still reads.
    for (const char* version : {"2", "3"}) {
        auto malformed = decode(std::string(R"({"version":)") + version + "," + marks + R"("background":)" +
                                kBackground + "}");
        ASSERT_TRUE(malformed) << malformed.error().description;
        EXPECT_TRUE(malformed->shapes.empty());
        EXPECT_TRUE(malformed->bindings.empty());
        auto read = decode(std::string(R"({"version":)") + version +
                           R"(,"baseImageFileName":null,"background":)" + kBackground + "}");
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->shapes.empty());
        EXPECT_EQ(read->baseImageFileName, "");
    }
}

TEST(AnnotationDocumentTest, UnreadableLooks) {
    struct Case {
        const char* name;
        std::string background;
        bool reads;
    };
    const std::string rest =
        R"(,"padding":1,"cornerRadius":1,"shadow":1,"aspectRatio":"auto","alignment":"top")";
    for (const Case& c : {
             Case{"none and solid", R"({"style":{"none":{},"solid":{"_0":{}}})" + rest + "}", false},
             Case{"no case", R"({"style":{})" + rest + "}", false},
             Case{"none and unknown key", R"({"style":{"none":{"x":1},"extra":1})" + rest + "}", true},
             Case{"solid without payload", R"({"style":{"solid":{}})" + rest + "}", false},
             Case{"no alignment",
                  R"({"style":{"none":{}},"padding":1,"cornerRadius":1,"shadow":1,"aspectRatio":"auto"})",
                  false},
             Case{"nulls and unknown keys",
                  R"({"style":{"none":{}},"camera":null,"shadowStyle":null,"zzz":[1])" + rest + "}", true},
             Case{"border swatch without alpha (the border is left out)",
                  R"({"style":{"none":{}},"border":{"isEnabled":true,"color":{"id":"r","title":"R",)"
                  R"("red":1,"green":0,"blue":0},"thickness":1,"opacity":1})" + rest + "}",
                  true},
         }) {
        const auto read = decode(R"({"version":2,"background":)" + c.background + "}");
        EXPECT_EQ(read.has_value(), c.reads) << c.name;
        if (!c.reads && std::string(c.name).find("case") != std::string::npos) {
            EXPECT_NE(read.error().description.find("Invalid number of keys found, expected one. (at "
                                                    "“background.style”)"),
                      std::string::npos)
                << read.error().description;
        }
    }
}

TEST(AnnotationDocumentTest, NonFiniteNumbersDoNotEncode) {
    AnnotationDocument document = sampleDocument();
    document.background.padding = std::nan("");
    EXPECT_FALSE(encodeAnnotationDocument(document));
}

TEST(AnnotationDocumentTest, FileNamesBesideTheScreenshot) {
    EXPECT_EQ(annotationDocumentURL("/h/shot.png"), "/h/shot.png.zephyrsnap");
    EXPECT_EQ(annotationDocumentURL("/h/shot"), "/h/shot.zephyrsnap");
}

}  // namespace
}  // namespace annotation
