#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoDocument.h"

namespace annotation {
namespace {

namespace json = foundation::json;
using Cached = AnnoDocument::CachedEntries;
constexpr Cached kAllCached{true, true, true};
constexpr Cached kNothingCached{false, false, false};

class AnnoDocumentTest : public ::testing::Test {
protected:
    // Fills every cache of every shape.
    void warm() {
        for (const AnnoShape& shape : document.shapes()) {
            document.geometry(shape.id);
            document.arrowInfo(shape.id);
            document.renderElements(shape.id);
        }
    }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoDocument document{*metrics};
};

TEST_F(AnnoDocumentTest, LaterShapeWithTheSameIdWins) {
    document.addShape(rectangleAt("R", 0, 0, 10, 10));
    document.addShape(rectangleAt("R", 5, 5, 20, 20));
    EXPECT_EQ(document.shape({"R"})->x, 5);
    EXPECT_EQ(document.indexOf({"R"}), 1u);
    EXPECT_EQ(document.shape({"missing"}), std::nullopt);
    EXPECT_EQ(document.geometry(AnnoShapeID{"missing"}), nullptr);
}

TEST_F(AnnoDocumentTest, InvalidationReachesDirectlyBoundArrowsOnly) {
    // A is bound to S, B is bound to A.
    document.replaceContents(
        {rectangleAt("S", 200, 0, 50, 50), arrowAt("A", {0, 0}, {100, 0}),
         arrowAt("B", {0, 100}, {100, 100})},
        {bindingOf("A", "S", ArrowTerminal::end), bindingOf("B", "A", ArrowTerminal::end)});
    warm();
    document.invalidateCaches({{"S"}});
    EXPECT_EQ(document.cachedEntries({"S"}), kNothingCached);
    EXPECT_EQ(document.cachedEntries({"A"}), kNothingCached);
    EXPECT_EQ(document.cachedEntries({"B"}), kAllCached);
}

TEST_F(AnnoDocumentTest, RemovingABoundShapeUnbindsItsArrow) {
    document.replaceContents(
        {rectangleAt("L", -100, 0, 50, 50), rectangleAt("R", 200, 0, 50, 50),
         arrowAt("A", {0, 0}, {100, 0})},
        {bindingOf("A", "L", ArrowTerminal::start), bindingOf("A", "R", ArrowTerminal::end)});
    warm();
    document.removeShapes({{"R"}});
    ASSERT_TRUE(document.shape({"A"}));
    EXPECT_EQ(document.bindings(), (std::vector{bindingOf("A", "L", ArrowTerminal::start)}));
    EXPECT_EQ(document.cachedEntries({"A"}), kNothingCached);
    EXPECT_EQ(document.cachedEntries({"L"}),
              (Cached{true, false, true}));  // no layout for a rectangle
    EXPECT_EQ(document.indexOf({"A"}), 1u);

    document.removeShapes({{"A"}});
    EXPECT_TRUE(document.bindings().empty());
}

TEST_F(AnnoDocumentTest, OneBindingPerArrowEnd) {
    document.setBinding(bindingOf("A", "X", ArrowTerminal::end));
    document.setBinding(bindingOf("A", "Y", ArrowTerminal::start));
    document.setBinding(bindingOf("A", "Z", ArrowTerminal::end));
    EXPECT_EQ(document.bindings(), (std::vector{bindingOf("A", "Y", ArrowTerminal::start),
                                                bindingOf("A", "Z", ArrowTerminal::end)}));
    EXPECT_EQ(document.bindingsForArrow({"A"}).end->toId, AnnoShapeID{"Z"});
    document.removeBinding({"A"}, ArrowTerminal::start);
    EXPECT_FALSE(document.bindingsForArrow({"A"}).start);
}

TEST_F(AnnoDocumentTest, ArrowInfoOnlyForArrowsAndByBend) {
    ArrowProps curved;
    curved.bend = -8;
    ArrowProps straight;
    straight.bend = 7.9;
    document.replaceContents(
        {rectangleAt("R", 0, 0, 10, 10), arrowAt("C", {0, 0}, {100, 0}, curved),
         arrowAt("S", {0, 0}, {100, 0}, straight)},
        {});
    EXPECT_EQ(document.arrowInfo({"R"}), std::nullopt);
    EXPECT_FALSE(document.cachedEntries({"R"}).arrowInfo);
    EXPECT_TRUE(document.arrowInfo({"C"})->handleArc);
    EXPECT_FALSE(document.arrowInfo({"S"})->handleArc);
    EXPECT_TRUE(document.cachedEntries({"S"}).arrowInfo);
}

TEST_F(AnnoDocumentTest, PageViewsOfARotatedShape) {
    document.addShape(shapeAt("R", 10, 20, GeoProps{.w = 100, .h = 50}, std::numbers::pi / 2));
    const auto corners = document.pageCorners({"R"}).value();
    const Vec expected[] = {{10, 20}, {10, 120}, {-40, 120}, {-40, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-9);
    }
    const Box bounds = document.pageBounds({"R"}).value();
    EXPECT_NEAR(bounds.x, -40, 1e-9);
    EXPECT_NEAR(bounds.y, 20, 1e-9);
    EXPECT_NEAR(bounds.w, 50, 1e-9);
    EXPECT_NEAR(bounds.h, 100, 1e-9);
    const Vec local = document.localPoint({10, 120, 0.5}, *document.shape({"R"}));
    EXPECT_NEAR(local.x, 100, 1e-9);
    EXPECT_NEAR(local.y, 0, 1e-9);
    EXPECT_EQ(local.z, 0.5);
}

TEST_F(AnnoDocumentTest, RenderCacheFillsOnlyForIndexedShapes) {
    document.addShape(rectangleAt("R", 0, 0, 10, 10));
    EXPECT_TRUE(document.renderElements({"ghost"})->empty());
    EXPECT_FALSE(document.cachedEntries({"ghost"}).renderElements);
    const auto first = document.renderElements({"R"});
    EXPECT_EQ(first, document.renderElements({"R"}));  // served from the cache

    AnnoShape moved = *document.shape({"R"});
    moved.x = 50;
    document.updateShapes({moved});
    EXPECT_FALSE(document.cachedEntries({"R"}).renderElements);
    EXPECT_EQ(document.shape({"R"})->x, 50);

    // A shape outside the document gets a geometry that isn't cached.
    const AnnoShape stranger = rectangleAt("X", 0, 0, 5, 5);
    EXPECT_TRUE(document.geometry(stranger));
    EXPECT_FALSE(document.cachedEntries({"X"}).geometry);
}

TEST_F(AnnoDocumentTest, CyclicArrowBindingsTerminate) {
    // Arrows may only bind to other marks, but a corrupt document can tie two arrows to each
    // other; laying them out must not recurse forever.
    document.replaceContents(
        {arrowAt("A", {0, 0}, {100, 0}), arrowAt("B", {0, 50}, {100, 50})},
        {bindingOf("A", "B", ArrowTerminal::end), bindingOf("B", "A", ArrowTerminal::end)});
    EXPECT_TRUE(document.arrowInfo({"A"}));
    EXPECT_TRUE(document.geometry(AnnoShapeID{"B"}));
    EXPECT_FALSE(document.renderElements({"B"})->empty());
}

TEST_F(AnnoDocumentTest, SnapshotStoredForm) {
    const auto read = [](const char* text) {
        return json::decode<AnnoDocument::Snapshot>(text, json::Coding::History);
    };
    EXPECT_FALSE(read(R"({"shapes":[]})").has_value());
    EXPECT_EQ(read(R"({"shapes":[],"bindings":[]})").value(), AnnoDocument::Snapshot{});

    document.replaceContents({rectangleAt("R", 1, 2, 3, 4), arrowAt("A", {0, 0}, {9, 9})},
                             {bindingOf("A", "R", ArrowTerminal::start)});
    const AnnoDocument::Snapshot snapshot = document.snapshot();
    const std::string text = json::encode(snapshot, json::Coding::History).value();
    EXPECT_EQ(text.rfind(R"({"shapes":[)", 0), 0u);
    EXPECT_EQ(read(text.c_str()).value(), snapshot);
    // A shape that can't be read is left out; the rest of the snapshot reads.
    const std::string withBare = R"({"shapes":[{"id":"bare"},)" + text.substr(std::string(R"({"shapes":[)").size());
    EXPECT_EQ(read(withBare.c_str()).value(), snapshot);
}

}  // namespace
}  // namespace annotation
