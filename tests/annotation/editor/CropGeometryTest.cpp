#include "annotation/engine/CropGeometry.h"

#include <cmath>

#include <gtest/gtest.h>

#include "annotation/engine/ShapeFixtures.h"

namespace annotation {
namespace {

constexpr auto kEdge = CropDragMode::fromOppositeEdge;
constexpr auto kCentre = CropDragMode::aboutCentre;

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(CropGeometryTest, MinimumSizeAndAspects) {
    EXPECT_DOUBLE_EQ(minimumCropSize({100, 100}).width(), 0.24);
    EXPECT_DOUBLE_EQ(minimumCropSize({10000, 100}).width(), 0.01);
    EXPECT_DOUBLE_EQ(minimumCropSize({20, 100}).width(), 0.5);
    EXPECT_DOUBLE_EQ(minimumCropSize({0, 100}).width(), 0.05);
    EXPECT_EQ(normalizedAspect(CropAspectRatio::freeform, {1600, 900}), std::nullopt);
    EXPECT_EQ(normalizedAspect(CropAspectRatio::square, {0, 900}), std::nullopt);
    EXPECT_DOUBLE_EQ(*normalizedAspect(CropAspectRatio::original, {1600, 900}), 1);
    EXPECT_EQ(*normalizedAspect(CropAspectRatio::original, {1, 49}), std::nextafter(1.0, 0.0));
    EXPECT_DOUBLE_EQ(*normalizedAspect(CropAspectRatio::square, {1600, 900}), 900.0 / 1600);
    expectRect(fittedCropRect({0, 0, 1, 1}, 0.5), {0.25, 0, 0.5, 1});
}

TEST(CropGeometryTest, FittingToAnAspect) {
    struct Case {
        const char* name;
        QRectF rect;
        double aspect;
        QRectF expected;
    };
    for (const Case& c : {Case{"whole picture to 9:16", {0, 0, 1, 1}, 0.5625, {0.21875, 0, 0.5625, 1}},
                          Case{"small corner to 2", {0.8, 0.8, 0.2, 0.2}, 2, {0.8, 0.85, 0.2, 0.1}},
                          Case{"past the right edge", {0.5, 0, 1, 1}, 1, {0, 0, 1, 1}},
                          Case{"aspect 0 changes nothing", {0.1, 0.2, 0.3, 0.4}, 0, {0.1, 0.2, 0.3, 0.4}}}) {
        SCOPED_TRACE(c.name);
        expectRect(fittedCropRect(c.rect, c.aspect), c.expected);
    }
}

TEST(CropGeometryTest, PresetsTitlesAndHandles) {
    EXPECT_EQ(cropAspectFromRawValue("square"), CropAspectRatio::square);
    EXPECT_EQ(cropAspectFromRawValue("Square"), std::nullopt);
    EXPECT_EQ(cropAspectTitle(CropAspectRatio::square), "1:1");
    EXPECT_EQ(cropAspectTitle(CropAspectRatio::nineSixteen), "9:16");
    EXPECT_DOUBLE_EQ(*normalizedAspect(CropAspectRatio::sixteenNine, {1600, 900}), 1);
    EXPECT_DOUBLE_EQ(*normalizedAspect(CropAspectRatio::square, {1600, 900}), 0.5625);

    EXPECT_EQ(visibleCropHandles(CropAspectRatio::freeform).size(), 8u);
    const auto corners = visibleCropHandles(CropAspectRatio::fourThree);
    ASSERT_EQ(corners.size(), 4u);
    for (CropHandle handle : corners) EXPECT_TRUE(isCornerHandle(handle));
    EXPECT_FALSE(isCornerHandle(CropHandle::top));

    const QRectF frame(100, 50, 400, 200);
    const QRectF shown = cropRectInView({0.25, 0.5, 0.5, 0.5}, frame);
    expectRect(shown, {200, 150, 200, 100});
    EXPECT_EQ(cropHandlePosition(CropHandle::right, shown), QPointF(400, 200));
    EXPECT_EQ(cropUnitPoint({300, 100}, frame), QPointF(0.5, 0.25));
    EXPECT_EQ(cropUnitPoint({300, 100}, QRectF(0, 0, 0, 10)), QPointF(0, 0));
}

TEST(CropGeometryTest, MovesStopAtThePictureAndKeepTheSize) {
    const QRectF frame(0, 0, 400, 200);
    const QRectF start(0.2, 0.2, 0.5, 0.5);
    expectRect(movedCropRect(start, {-400, 0}, frame), {0, 0.2, 0.5, 0.5});
    expectRect(movedCropRect(start, {400, 400}, frame), {0.5, 0.5, 0.5, 0.5});
    expectRect(movedCropRect(start, {40, -20}, frame), {0.3, 0.1, 0.5, 0.5});
    expectRect(movedCropRect(start, {40, 20}, QRectF(0, 0, 0, 0)), start);
}

TEST(CropGeometryTest, EdgeDrags) {
    const QRectF r(0.2, 0.2, 0.6, 0.6);
    const QSizeF size(100, 100);  // minimum 0.24
    // Left past the right edge stops at maxX − minW; far left stops at 0.
    expectRect(draggedCropRect(r, CropHandle::left, {0.95, 0.5}, size, CropAspectRatio::freeform, kEdge),
               {0.8 - 0.24, 0.2, 0.24, 0.6});
    expectRect(draggedCropRect(r, CropHandle::left, {-0.3, 0.5}, size, CropAspectRatio::freeform, kEdge),
               {0, 0.2, 0.8, 0.6});
    // An edge ignores the aspect.
    expectRect(draggedCropRect(r, CropHandle::top, {0.5, 0.1}, size, CropAspectRatio::square, kEdge),
               {0.2, 0.1, 0.6, 0.7});
    // About the centre: widens on both sides, stopped when the left side reaches 0.
    expectRect(draggedCropRect(r, CropHandle::right, {0.9, 0.5}, size, CropAspectRatio::freeform, kCentre),
               {0.1, 0.2, 0.8, 0.6});
    expectRect(draggedCropRect(r, CropHandle::right, {1.4, 0.5}, size, CropAspectRatio::freeform, kCentre),
               {0, 0.2, 1, 0.6});
}

TEST(CropGeometryTest, CornerKeepsAspectInsideThePicture) {
    const QSizeF size(1600, 900);
    const double ratio = 900.0 / 1600;
    for (const QPointF pointer : {QPointF(0.7, 0.9), QPointF(1.5, 0.95)}) {
        const QRectF out = draggedCropRect({0.1, 0.1, 0.3, 0.3}, CropHandle::bottomRight, pointer,
                                           size, CropAspectRatio::square, kEdge);
        EXPECT_NEAR(out.width() / out.height(), ratio, 1e-9);
        EXPECT_LE(out.right(), 1 + 1e-12);
        EXPECT_LE(out.bottom(), 1 + 1e-12);
        EXPECT_DOUBLE_EQ(out.x(), 0.1);
        EXPECT_DOUBLE_EQ(out.y(), 0.1);
    }
    const QRectF centred = draggedCropRect({0.3, 0.3, 0.4, 0.4}, CropHandle::topLeft, {0, 0}, size,
                                           CropAspectRatio::square, kCentre);
    EXPECT_NEAR(centred.width() / centred.height(), ratio, 1e-9);
    EXPECT_NEAR(centred.center().x(), 0.5, 1e-9);
}

TEST(CropGeometryTest, RescaleKindPerKind) {
    AnnoShape arrow = arrowAt("a", {10, 20, 0.3}, {30, 40, 0.5}, ArrowProps{.bend = 4});
    AnnoShape same = arrow;
    rescaleKind(same, 1, 1, 1);
    const auto& props = std::get<ArrowProps>(same.kind);
    EXPECT_EQ(props.start, (Vec{10, 20, 1}));
    EXPECT_EQ(props.end, (Vec{30, 40, 1}));
    EXPECT_EQ(props.bend, 4);

    AnnoShape text = shapeAt("t", 5, 6, TextProps{.text = "hi", .fontSize = 40, .w = 100});
    rescaleKind(text, 2, 0.5, 1.25);
    EXPECT_EQ(std::get<TextProps>(text.kind).w, 200);
    EXPECT_EQ(std::get<TextProps>(text.kind).fontSize, 50);
    EXPECT_EQ(text.x, 5);

    AnnoShape box = rectangleAt("r", 0, 0, 100, 50);
    std::get<GeoProps>(box.kind).cornerRadius = 8;
    std::get<GeoProps>(box.kind).strokeWidth = 8;
    rescaleKind(box, 2, 3, 2.5);
    const auto& geo = std::get<GeoProps>(box.kind);
    EXPECT_EQ(geo.w, 200);
    EXPECT_EQ(geo.h, 150);
    EXPECT_EQ(geo.cornerRadius, 20);
    EXPECT_EQ(geo.strokeWidth, 20);

    AnnoShape pen = shapeAt("p", 0, 0, DrawProps{.points = {{1, 2, 0.4}}, .strokeWidth = 2});
    rescaleKind(pen, 2, 3, 2.5);
    EXPECT_EQ(std::get<DrawProps>(pen.kind).points[0], (Vec{2, 6, 0.4}));
    EXPECT_EQ(std::get<DrawProps>(pen.kind).strokeWidth, 5);
}

}  // namespace
}  // namespace annotation
