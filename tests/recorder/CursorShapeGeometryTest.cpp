#include "recorder/CursorShapeGeometry.h"

#include <gtest/gtest.h>

namespace recorder {
namespace {

TEST(CursorShapeGeometry, MacStyleDrawsNothing) {
    for (double size : {0.0, 20.0, 500.0}) {
        EXPECT_FALSE(CursorShapeGeometry::make(studio::CursorStyle::mac, size, 2).has_value());
    }
}

TEST(CursorShapeGeometry, SizesFollowTheBaseLength) {
    struct Case {
        const char* name;
        studio::CursorStyle style;
        double size;
        CursorShapeGeometry::Form form;
        double radius, lineWidth, haloRadius, haloAlpha;
    };
    using Form = CursorShapeGeometry::Form;
    // size 20 at scale 2 gives a base of 1.28, size 500 a base of 32.
    const Case cases[] = {
        {"light arrow: line width floored at 1", studio::CursorStyle::arrowLight, 20, Form::arrow, 1.344, 1, 0, 0},
        {"halo glows out to the base", studio::CursorStyle::halo, 20, Form::circle, 0.256, 1, 1.28, 0.28},
        {"large ring", studio::CursorStyle::ring, 500, Form::circle, 19.84, 3.2, 0, 0},
        {"large accent arrow", studio::CursorStyle::arrowAccent, 500, Form::arrow, 33.6, 2.24, 0, 0},
        {"large dot", studio::CursorStyle::dot, 500, Form::circle, 11.52, 2.88, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto geometry = CursorShapeGeometry::make(c.style, c.size, 2);
        ASSERT_TRUE(geometry.has_value());
        EXPECT_EQ(geometry->form, c.form);
        EXPECT_NEAR(geometry->radius, c.radius, 1e-9);
        EXPECT_NEAR(geometry->lineWidth, c.lineWidth, 1e-9);
        EXPECT_NEAR(geometry->haloRadius, c.haloRadius, 1e-9);
        EXPECT_NEAR(geometry->haloAlpha, c.haloAlpha, 1e-9);
    }
    const auto ring = CursorShapeGeometry::make(studio::CursorStyle::ring, 500, 2);
    EXPECT_EQ(ring->fill, (CursorShapeGeometry::Color{0, 122.0 / 255.0, 1, 0.18}));
    const auto light = CursorShapeGeometry::make(studio::CursorStyle::arrowLight, 500, 2);
    EXPECT_EQ(light->fill, (CursorShapeGeometry::Color{1, 1, 1, 1}));
    EXPECT_EQ(light->stroke, (CursorShapeGeometry::Color{0.08, 0.08, 0.1, 0.9}));
}

TEST(CursorShapeGeometry, StylesAreStoredByTheirShortNames) {
    using foundation::json::enumFromName;
    using foundation::json::enumName;
    EXPECT_EQ(enumFromName<studio::CursorStyle>("light"), studio::CursorStyle::arrowLight);
    EXPECT_EQ(enumFromName<studio::CursorStyle>("accent"), studio::CursorStyle::arrowAccent);
    EXPECT_EQ(enumFromName<studio::CursorStyle>("arrowLight"), std::nullopt);
    EXPECT_EQ(enumName(studio::CursorStyle::halo), "halo");
}

TEST(CursorShapeGeometry, ArrowOutlineIsClosedThroughItsCorners) {
    const QPainterPath path = CursorShapeGeometry::arrowPath(10);
    ASSERT_EQ(path.elementCount(), 8);
    const auto point = [&](int i) { return QPointF(path.elementAt(i).x, path.elementAt(i).y); };
    EXPECT_EQ(point(0), QPointF(0, 0));
    EXPECT_EQ(point(7), point(0));
    bool throughTail = false;
    bool throughWing = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        throughTail |= std::abs(point(i).x() - 3.2) < 1e-9 && std::abs(point(i).y() - 9.2) < 1e-9;
        throughWing |= std::abs(point(i).x() - 5.8) < 1e-9 && std::abs(point(i).y() - 5.7) < 1e-9;
    }
    EXPECT_TRUE(throughTail);
    EXPECT_TRUE(throughWing);
    EXPECT_TRUE(path.contains(QPointF(1, 3)));
    EXPECT_FALSE(path.contains(QPointF(5, 1)));
}

}  // namespace
}  // namespace recorder
