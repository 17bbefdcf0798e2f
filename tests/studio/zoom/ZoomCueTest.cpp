#include "studio/zoom/ZoomCue.h"

#include <gtest/gtest.h>

#include "foundation/Json.h"
#include "foundation/JsonCoding.h"

namespace {

namespace json = foundation::json;
using studio::zoom::Point;
using studio::zoom::readStartingZooms;
using studio::zoom::TiltPreset;
using studio::zoom::ZoomAnchorMode;
using studio::zoom::ZoomCue;
using studio::zoom::ZoomStyle;

std::expected<ZoomCue, json::DecodeError> decode(std::string_view text) {
    return json::decode<ZoomCue>(text, json::Coding::Session);
}

json::Value encoded(const ZoomCue& cue) { return json::Coder<ZoomCue>::encode(cue, json::Coding::Session); }

TEST(ZoomCue, ReadsMissingKeysAsDefaults) {
    const auto cue = decode(R"({"start": 1, "end": 3})");
    ASSERT_TRUE(cue.has_value());
    EXPECT_EQ(cue->start, 1);
    EXPECT_EQ(cue->end, 3);
    EXPECT_EQ(cue->zoom, 2.0);
    EXPECT_EQ(cue->anchorMode, ZoomAnchorMode::pointerAnchor);
    EXPECT_EQ(cue->pinnedPoint, (Point{0.5, 0.5}));
    EXPECT_EQ(cue->boundsBias, 0.25);
    EXPECT_TRUE(cue->isEnabled);
    EXPECT_FALSE(cue->isImplicit);
    EXPECT_FALSE(cue->skipsEasing);
    EXPECT_EQ(cue->style, ZoomStyle::smooth);
    EXPECT_EQ(cue->angle, TiltPreset::flat);
    EXPECT_NE(decode(R"({"start": 1, "end": 3})")->id, cue->id);  // a fresh id each time
}

TEST(ZoomCue, ClampsPointsAndBiasAndFallsBackOnUnknownNames) {
    const auto cue = decode(R"({"start": 0, "end": 1, "zoom": 0.5, "pinnedPoint": [1.4, -0.2], "boundsBias": 3,
                               "anchorMode": "sideways", "style": "wobbly", "angle": "upsideDown"})");
    ASSERT_TRUE(cue.has_value());
    EXPECT_EQ(cue->pinnedPoint, (Point{1, 0}));
    EXPECT_EQ(cue->boundsBias, 1);
    EXPECT_EQ(cue->zoom, 0.5);  // kept; consumers treat it as 1
    EXPECT_EQ(cue->anchorMode, ZoomAnchorMode::pointerAnchor);
    EXPECT_EQ(cue->style, ZoomStyle::smooth);
    EXPECT_EQ(cue->angle, TiltPreset::flat);
}

TEST(ZoomCue, FailsOnMissingTimesAndABrokenPointOnly) {
    for (const char* text : {R"({"start": 1})", R"({"end": 1})", R"({"start": "0", "end": 1})",
                             R"({"start": 0, "end": 1, "pinnedPoint": [0.5]})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decode(text).has_value());
    }
    // Any other value that can't be read takes its default.
    const auto plain = decode(R"({"start": 0, "end": 1})").value();
    for (const char* text : {R"({"start": 0, "end": 1, "zoom": "3"})", R"({"start": 0, "end": 1, "style": 3})",
                             R"({"start": 0, "end": 1, "id": "nope"})", R"({"start": 0, "end": 1, "pinnedPoint": "middle"})"}) {
        SCOPED_TRACE(text);
        auto cue = decode(text).value();
        cue.id = plain.id;
        EXPECT_EQ(cue, plain);
    }
    EXPECT_EQ(readStartingZooms(R"([{"start": 0, "end": 1}, {"start": 2}])")->size(), 1u);
    EXPECT_EQ(readStartingZooms(R"([{"start": 0, "end": 1}, {"start": 2, "end": 4}])")->size(), 2u);
}

TEST(ZoomCue, WritesClampedValuesAndLeavesFlatAngleOut) {
    ZoomCue cue;
    cue.start = 1;
    cue.end = 2;
    cue.pinnedPoint = Point{2, 0.5};
    const auto flat = encoded(cue);
    EXPECT_FALSE(flat.contains("angle"));
    EXPECT_EQ(flat["pinnedPoint"], (json::Value{1, 0.5}));
    EXPECT_EQ(cue.pinnedPoint.x, 2);  // the cue itself keeps its value

    cue.pinnedPoint = Point{0.3, 0.7};
    cue.angle = TiltPreset::float_;
    cue.style = ZoomStyle::drift;
    cue.anchorMode = ZoomAnchorMode::smartAnchor;
    cue.isImplicit = true;
    const auto written = encoded(cue);
    EXPECT_EQ(written["angle"], "float");
    const auto text = json::serialize(written, json::Coding::Session);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(decode(*text), cue);
    // Through the edit document's kept form as well.
    EXPECT_EQ(ZoomCue::fromKept(cue.kept()), cue);
}

}  // namespace
