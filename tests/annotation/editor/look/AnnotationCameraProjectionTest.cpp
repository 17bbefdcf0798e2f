#include <gtest/gtest.h>

#include "annotation/editor/look/AnnotationCameraProjection.h"

namespace annotation {
namespace {

const QRectF kPlane(0, 0, 1200, 800);
const QRectF kSubject(100, 100, 1000, 600);

void expectNear(QPointF a, QPointF b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

void expectSameQuad(const AnnotationCameraProjection& a, const AnnotationCameraProjection& b) {
    for (int i = 0; i < 4; ++i) expectNear(a.quad.points()[i], b.quad.points()[i]);
}

AnnotationCameraProjection project(const AnnotationCameraSettings& camera) {
    return AnnotationCameraProjection::make(camera, kPlane, kSubject, kPlane.size());
}

TEST(AnnotationCameraProjection, NeutralCameraIsTheIdentityInBothModels) {
    for (std::int64_t version : {1, 2}) {
        SCOPED_TRACE(version);
        AnnotationCameraSettings camera;
        camera.projectionVersion = version;
        const auto p = project(camera);
        for (int i = 0; i < 4; ++i) {
            expectNear(p.quad.points()[i], AnnotationCameraQuad::of(kPlane).points()[i]);
        }
        expectNear(p.forward.map({300, 200}), {300, 200});
        EXPECT_NEAR(p.forward.g, 0, 1e-12);
    }
}

TEST(AnnotationCameraProjection, ZoomAndFieldOfViewAreHeld) {
    struct Case {
        const char* name;
        double zoom, fov;
        double sameZoom, sameFov;
    };
    const Case cases[] = {{"zoom 3 is 2.5", 3, 30, 2.5, 30},
                          {"zoom 0.1 is 0.4", 0.1, 30, 0.4, 30},
                          {"fov 10 is 18", 1.2, 10, 1.2, 18},
                          {"fov 120 is 80", 1.2, 120, 1.2, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationCameraSettings a;
        a.tiltXDegrees = 15;
        a.rotationXDegrees = 10;
        a.zoom = c.zoom;
        a.fieldOfViewDegrees = c.fov;
        AnnotationCameraSettings b = a;
        b.zoom = c.sameZoom;
        b.fieldOfViewDegrees = c.sameFov;
        expectSameQuad(project(a), project(b));
    }
}

TEST(AnnotationCameraProjection, PanMovesByTheReferenceSize) {
    AnnotationCameraSettings camera;
    camera.panX = 0.25;
    const auto p = project(camera);
    expectNear(p.quad.topLeft, {300, 0});
    expectNear(p.quad.bottomRight, {1500, 800});
}

TEST(AnnotationCameraProjection, TiltedSubjectStaysCentredOrFits) {
    AnnotationCameraSettings camera;
    camera.tiltXDegrees = 25;
    camera.rotationXDegrees = 15;
    const auto current = project(camera);
    const auto corners = current.projectedCorners(kSubject);
    QPointF mean;
    for (const QPointF& corner : corners) mean += corner / 4.0;
    expectNear(mean, kSubject.center(), 1e-6);

    camera.projectionVersion = 1;
    const auto legacy = project(camera);
    QRectF bounds;
    for (const QPointF& corner : legacy.projectedCorners(kSubject)) {
        bounds = bounds.isNull() ? QRectF(corner, QSizeF(1e-9, 1e-9))
                                 : bounds.united(QRectF(corner, QSizeF(1e-9, 1e-9)));
    }
    EXPECT_LE(bounds.width(), kSubject.width() + 1e-6);
    EXPECT_LE(bounds.height(), kSubject.height() + 1e-6);
}

TEST(AnnotationCameraProjection, DegenerateInputGivesTheIdentity) {
    AnnotationCameraSettings camera;
    camera.tiltXDegrees = 20;
    const auto empty =
        AnnotationCameraProjection::make(camera, kPlane, QRectF(0, 0, 0, 10), kPlane.size());
    EXPECT_EQ(empty.forward, AnnotationHomography{});
    expectNear(empty.quad.bottomRight, kPlane.bottomRight());

    AnnotationCameraSettings edgeOn;
    edgeOn.rotationYDegrees = 90;
    const auto collapsed = project(edgeOn);
    EXPECT_EQ(collapsed.forward, AnnotationHomography{});
    EXPECT_EQ(collapsed.inverse, AnnotationHomography{});
}

TEST(AnnotationCameraProjection, UnprojectAndHorizon) {
    AnnotationCameraSettings camera;
    camera.tiltYDegrees = 30;
    camera.rotationYDegrees = 20;
    const auto p = project(camera);
    for (int i = 0; i < 4; ++i) {
        const auto back = p.unproject(p.quad.points()[i]);
        ASSERT_TRUE(back);
        expectNear(*back, AnnotationCameraQuad::of(kPlane).points()[i], 1e-4);
    }
    EXPECT_TRUE(p.isInFront(kPlane));
    const auto bounds = p.planeBounds(kPlane);
    ASSERT_TRUE(bounds);

    AnnotationCameraSettings steep;
    steep.tiltYDegrees = 75;
    const auto s = project(steep);
    // Beyond the horizon of the tilted plane, on one side or the other, nothing maps back.
    EXPECT_NE(s.unproject({600, -1e6}).has_value(), s.unproject({600, 1e6}).has_value());
    EXPECT_FALSE(s.planeBounds(QRectF(0, -1e6, 1200, 2e6)));
}

TEST(AnnotationCameraProjection, CornersAtInfinityStayPut) {
    AnnotationCameraProjection p;
    p.forward = {1, 0, 0, 0, 1, 0, 0, 0, 0};  // w = 0 everywhere
    const auto corners = p.projectedCorners(QRectF(1, 2, 3, 4));
    expectNear(corners[0], {1, 2});
    expectNear(corners[2], {4, 6});
}

}  // namespace
}  // namespace annotation
