#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"

namespace annotation {
namespace {

namespace json = foundation::json;
constexpr auto kCoding = json::Coding::History;

AnnoShape shapeOf(AnnoShapeKind kind) {
    return AnnoShape{.id = {"S1"},
                     .x = 10,
                     .y = 20.5,
                     .rotation = 0.25,
                     .opacity = 0.75,
                     .kind = std::move(kind)};
}

std::expected<AnnoShape, json::DecodeError> readShape(const std::string& text) {
    return json::decode<AnnoShape>(text, kCoding);
}

// A stored shape whose kind object is `kind`, everything else valid.
std::string withKind(const std::string& kind) {
    return R"({"id":{"raw":"A"},"x":1,"y":2,"rotation":0,"opacity":1,"kind":)" + kind + "}";
}

const std::string kHighlight = R"({"_0":{"w":4,"h":5}})";

TEST(AnnoShape, EveryKindSurvivesWritingAndReading) {
    const AnnoShape shapes[] = {
        shapeOf(GeoProps{.geo = GeoKind::ellipse,
                         .fill = AnnoFillStyle::solid,
                         .dash = DashStyle::dotted,
                         .cornerRadius = 3}),
        shapeOf(DrawProps{.points = {{1, 2, 0.5}, {3, 4, 1}},
                          .isComplete = true,
                          .isPen = true,
                          .isMarker = false}),
        shapeOf(ArrowProps{.start = {1, 2, 1},
                           .end = {30, 40, 1},
                           .bend = -12,
                           .arrowheadStart = Arrowhead::diamond,
                           .dash = DashStyle::draw}),
        shapeOf(TextProps{
            .text = "Hé \"/\n", .align = TextAlign::end, .autoSize = false, .isCallout = true}),
        shapeOf(RedactionProps{.kind = RedactionKind::pixelate, .w = 40, .h = 30, .density = 0.55}),
        shapeOf(HighlightProps{.w = 50, .h = 60}),
        shapeOf(NumberedProps{.value = -3, .diameter = 48}),
        shapeOf(MagnifierProps{.zoom = 3.5}),
    };
    for (AnnoShape shape : shapes) {
        SCOPED_TRACE(std::string(kindName(shape.kind)));
        for (auto layer :
             {std::optional<AnnoShapeLayer>{}, std::optional{AnnoShapeLayer::canvas}}) {
            shape.layer = layer;
            const std::string text = json::encode(shape, kCoding).value();
            EXPECT_EQ(readShape(text).value(), shape);
        }
    }
}

TEST(AnnoShape, StoredFormIsExact) {
    const AnnoShape shape{.id = {"ID"},
                          .x = 1,
                          .y = 2,
                          .rotation = 0,
                          .opacity = 1,
                          .kind = HighlightProps{.w = 3, .h = 4.5}};
    EXPECT_EQ(json::encode(shape, kCoding).value(),
              R"({"id":{"raw":"ID"},"x":1,"y":2,"rotation":0,"opacity":1,)"
              R"("kind":{"highlight":{"_0":{"w":3,"h":4.5}}}})");

    const GeoProps geo;
    EXPECT_EQ(json::encode(geo, kCoding).value(),
              R"({"geo":"rectangle","w":100,"h":100,"swatch":{"id":"red","title":"Red",)"
              R"("red":0.97,"green":0.22,"blue":0.2,"alpha":1},"strokeWidth":8,"fill":"none",)"
              R"("dash":"solid","cornerRadius":0})");

    // Optional flags are left out when absent and written when present, false included.
    EXPECT_EQ(json::encode(DrawProps{}, kCoding).value().find("isMarker"), std::string::npos);
    EXPECT_NE(
        json::encode(DrawProps{.isMarker = false}, kCoding).value().find(R"("isMarker":false)"),
        std::string::npos);
    EXPECT_EQ(json::encode(TextProps{}, kCoding).value().find("isCallout"), std::string::npos);

    const ArrowBinding binding{.arrowId = {"A"},
                               .toId = {"B"},
                               .terminal = ArrowTerminal::end,
                               .normalizedAnchor = {0.25, 1, 1},
                               .isPrecise = true};
    const std::string bindingText = json::encode(binding, kCoding).value();
    EXPECT_EQ(bindingText,
              R"({"arrowId":{"raw":"A"},"toId":{"raw":"B"},"terminal":"end",)"
              R"("normalizedAnchor":{"x":0.25,"y":1,"z":1},"isPrecise":true,"isExact":false})");
    EXPECT_EQ(json::decode<ArrowBinding>(bindingText, kCoding).value(), binding);
}

TEST(AnnoShape, LayerAbsentDiffersFromPicture) {
    AnnoShape plain = shapeOf(HighlightProps{1, 1});
    AnnoShape picture = plain;
    picture.layer = AnnoShapeLayer::picture;
    EXPECT_NE(plain, picture);
    EXPECT_EQ(plain.surface(), AnnoShapeLayer::picture);
    const std::string text = json::encode(picture, kCoding).value();
    EXPECT_NE(text.find(R"("layer":"picture")"), std::string::npos);
    EXPECT_EQ(readShape(text).value(), picture);
    EXPECT_EQ(readShape(json::encode(plain, kCoding).value()).value().layer, std::nullopt);
}

TEST(AnnoShape, EqualityFollowsNumbers) {
    AnnoShape a = shapeOf(HighlightProps{1, 1});
    AnnoShape b = a;
    a.rotation = 0.0;
    b.rotation = -0.0;
    EXPECT_EQ(a, b);
    a.x = std::nan("");
    EXPECT_NE(a, a);
    EXPECT_NE(DrawProps{.isMarker = false}, DrawProps{});
}

TEST(AnnoShape, ReadingFailsExactly) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // a part of the description; empty: reads fine
    };
    const Case cases[] = {
        {"geo plus an unknown key reads as geo",
         withKind(R"({"highlight":{"_0":{"w":4,"h":5}},"other":1})"), ""},
        {"two case keys", withKind(R"({"geo":{},"highlight":{}})"),
         "Invalid number of keys found, expected one. (at “kind”)"},
        {"no keys", withKind("{}"), "Invalid number of keys found, expected one."},
        {"only an unknown key", withKind(R"({"circle":{"_0":{}}})"),
         "Invalid number of keys found, expected one."},
        {"props straight under the case", withKind(R"({"highlight":{"w":4,"h":5}})"),
         "“kind.highlight._0”"},
        {"bare string id",
         R"({"id":"A","x":1,"y":2,"rotation":0,"opacity":1,"kind":{"highlight":)" + kHighlight +
             "}}",
         "Expected an object at “id”"},
        {"missing x",
         R"({"id":{"raw":"A"},"y":2,"rotation":0,"opacity":1,"kind":{"highlight":)" + kHighlight +
             "}}",
         "“x”"},
        {"null opacity",
         R"({"id":{"raw":"A"},"x":1,"y":2,"rotation":0,"opacity":null,"kind":{"highlight":)" +
             kHighlight + "}}",
         "“opacity”"},
        {"string for a number", withKind(R"({"highlight":{"_0":{"w":"4","h":5}}})"),
         "“kind.highlight._0.w”"},
        {"unknown layer reads as absent",
         R"({"id":{"raw":"A"},"x":1,"y":2,"rotation":0,"opacity":1,"layer":"sky","kind":{"highlight":)" +
             kHighlight + "}}",
         ""},
        {"null layer is absent",
         R"({"id":{"raw":"A"},"x":1,"y":2,"rotation":0,"opacity":1,"layer":null,"kind":{"highlight":)" +
             kHighlight + "}}",
         ""},
        {"wrong type for optional isMarker reads as absent",
         withKind(
             R"({"draw":{"_0":{"points":[],"isComplete":true,"isPen":false,"isClosed":false,)"
             R"("strokeWidth":2,"isMarker":1,"swatch":{"id":"r","title":"R","red":1,"green":0,"blue":0}}}})"),
         ""},
        {"a stroke point without z is left out of the stroke",
         withKind(
             R"({"draw":{"_0":{"points":[{"x":1,"y":2}],"isComplete":true,"isPen":false,)"
             R"("isClosed":false,"strokeWidth":2,"swatch":{"id":"r","title":"R","red":1,"green":0,"blue":0}}}})"),
         ""},
        {"unknown dash",
         withKind(
             R"({"arrow":{"_0":{"start":{"x":0,"y":0,"z":1},"end":{"x":1,"y":0,"z":1},"bend":0,)"
             R"("arrowheadStart":"none","arrowheadEnd":"arrow","strokeWidth":2,"dash":"wavy",)"
             R"("swatch":{"id":"r","title":"R","red":1,"green":0,"blue":0}}}})"),
         "“kind.arrow._0.dash”"},
        {"fractional badge value",
         withKind(R"({"numbered":{"_0":{"value":2.5,"diameter":40,)"
                  R"("swatch":{"id":"r","title":"R","red":1,"green":0,"blue":0}}}})"),
         "“kind.numbered._0.value”"},
        {"swatch without red",
         withKind(
             R"({"magnifier":{"_0":{"w":1,"h":1,"zoom":2,"swatch":{"id":"r","title":"R","green":0,"blue":0}}}})"),
         "“kind.magnifier._0.swatch.red”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readShape(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(read.has_value()) << read.error().description;
        } else {
            ASSERT_FALSE(read.has_value());
            EXPECT_NE(read.error().description.find(c.error), std::string::npos)
                << read.error().description;
        }
    }
}

TEST(AnnoShape, ReadsWholeBadgeValueAndDefaultAlpha) {
    const auto read = readShape(withKind(
        R"({"numbered":{"_0":{"value":3,"diameter":40,"swatch":{"id":"r","title":"R","red":1,"green":0,"blue":0}}}})"));
    const NumberedProps& badge = *read.value().as<NumberedProps>();
    EXPECT_EQ(badge.value, 3);
    EXPECT_EQ(badge.swatch.alpha, 1);
}

TEST(AnnoShape, NonFiniteNumbersAreRefusedOnRead) {
    // Parsed text can't hold infinity; a tree built in memory can.
    json::Value tree = json::Value::parse(withKind(R"({"highlight":{"_0":{"w":4,"h":5}}})"));
    tree["kind"]["highlight"]["_0"]["w"] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE((json::Coder<AnnoShape>::decode(tree, kCoding, json::ObjectReader::rootPath())));

    json::Value binding = json::Value::parse(json::encode(ArrowBinding{}, kCoding).value());
    binding["normalizedAnchor"]["y"] = std::nan("");
    EXPECT_FALSE(
        (json::Coder<ArrowBinding>::decode(binding, kCoding, json::ObjectReader::rootPath())));

    AnnoShape shape = shapeOf(HighlightProps{1, 1});
    shape.x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(json::encode(shape, kCoding).has_value());
}

TEST(AnnoShape, ToolOfEachShape) {
    struct Case {
        AnnoShapeKind kind;
        AnnotationTool tool;
    };
    const Case cases[] = {
        {GeoProps{.geo = GeoKind::ellipse, .fill = AnnoFillStyle::solid}, AnnotationTool::ellipse},
        {GeoProps{.fill = AnnoFillStyle::solid}, AnnotationTool::filledRectangle},
        {GeoProps{}, AnnotationTool::rectangle},
        {DrawProps{.isMarker = true}, AnnotationTool::marker},
        {DrawProps{.isMarker = false}, AnnotationTool::freehand},
        {DrawProps{}, AnnotationTool::freehand},
        {ArrowProps{.arrowheadEnd = Arrowhead::none}, AnnotationTool::line},
        {ArrowProps{.arrowheadEnd = Arrowhead::dot}, AnnotationTool::arrow},
        {TextProps{.isCallout = true}, AnnotationTool::callout},
        {TextProps{}, AnnotationTool::text},
        {RedactionProps{.kind = RedactionKind::blur}, AnnotationTool::blur},
        {RedactionProps{.kind = RedactionKind::pixelate}, AnnotationTool::pixelate},
        {HighlightProps{}, AnnotationTool::highlight},
        {NumberedProps{}, AnnotationTool::numberedCircle},
        {MagnifierProps{}, AnnotationTool::magnifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json::enumName(c.tool));
        EXPECT_EQ(shapeOf(c.kind).tool(), c.tool);
    }
}

TEST(AnnoShape, EnumerationsAndHashing) {
    constexpr auto heads = allCases<Arrowhead>();
    ASSERT_EQ(heads.size(), 8u);
    EXPECT_EQ(heads.front(), Arrowhead::none);
    EXPECT_EQ(heads.back(), Arrowhead::bar);
    for (Arrowhead head : heads) {
        EXPECT_EQ(json::enumFromName<Arrowhead>(json::enumName(head)), head);
    }
    EXPECT_EQ(json::enumFromName<DashStyle>("wavy"), std::nullopt);

    TextProps a;
    TextProps b = a;
    a.w = 0.0;
    b.w = -0.0;
    EXPECT_EQ(std::hash<TextProps>{}(a), std::hash<TextProps>{}(b));
    std::unordered_set<TextProps> set{a, TextProps{.isCallout = false},
                                      TextProps{.isCallout = true}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(AnnoShapeID::make().raw.size(), 36u);
}

}  // namespace
}  // namespace annotation
