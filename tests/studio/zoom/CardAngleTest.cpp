#include "studio/zoom/CardAngle.h"

#include <QPolygonF>
#include <gtest/gtest.h>

namespace {

using annotation::AnnotationCameraProjection;
using annotation::AnnotationCameraSettings;
using studio::zoom::CardAngle;
using studio::zoom::TiltPreset;

const QRectF kCanvas(0, 0, 1920, 1080);
const QRectF kCard(120, 80, 1680, 920);

AnnotationCameraProjection flatProjection(const CardAngle& angle) {
    AnnotationCameraSettings camera;
    camera.rotationXDegrees = angle.rotationX;
    camera.rotationYDegrees = angle.rotationY;
    camera.rollDegrees = angle.roll;
    camera.fieldOfViewDegrees = angle.fieldOfView;
    return AnnotationCameraProjection::make(camera, kCard, kCard, kCanvas.size());
}

void expectSameQuad(const AnnotationCameraProjection& a, const AnnotationCameraProjection& b) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.quad.points()[i].x(), b.quad.points()[i].x(), 1e-9);
        EXPECT_NEAR(a.quad.points()[i].y(), b.quad.points()[i].y(), 1e-9);
    }
}

QPolygonF polygon(const AnnotationCameraProjection& p) {
    QPolygonF out;
    for (const auto& point : p.quad.points()) out << point;
    return out;
}

TEST(CardAngle, TinyAnglesAndEmptyCanvasesStayFlat) {
    const CardAngle tiny{0.01, -0.01, 0.01, 24, true};
    expectSameQuad(tiny.projection(kCard, kCanvas), flatProjection(tiny));
    const CardAngle hero = CardAngle::zoomAngle(TiltPreset::hero);
    expectSameQuad(hero.projection(kCard, QRectF(0, 0, 0, 1080)), flatProjection(hero));
}

TEST(CardAngle, FillingCardCoversTheCanvasFromTwelveDegrees) {
    for (const auto preset : {TiltPreset::hero, TiltPreset::isoLeft, TiltPreset::left}) {
        const auto quad = polygon(CardAngle::zoomAngle(preset).projection(kCard, kCanvas));
        for (const QPointF corner : {kCanvas.topLeft(), kCanvas.topRight() - QPointF(1e-6, 0),
                                     kCanvas.bottomLeft() - QPointF(0, 1e-6), kCanvas.bottomRight() - QPointF(1e-6, 1e-6)}) {
            EXPECT_TRUE(quad.containsPoint(corner, Qt::OddEvenFill)) << static_cast<int>(preset);
        }
    }
}

TEST(CardAngle, CardThatDoesNotFillStaysInsideItsRectangle) {
    CardAngle hero = CardAngle::zoomAngle(TiltPreset::hero);
    hero.fillsCanvas = false;
    const auto bounds = polygon(hero.projection(kCard, kCanvas)).boundingRect();
    EXPECT_TRUE(kCard.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(bounds));
    EXPECT_NEAR(bounds.center().x(), kCard.center().x(), 1e-6);
    EXPECT_NEAR(bounds.center().y(), kCard.center().y(), 1e-6);
}

TEST(CardAngle, SixDegreesBlendsHalfwayTowardCover) {
    const CardAngle six{6, 0, 0, 24, true};
    const auto p0 = polygon(flatProjection(six)).boundingRect();
    const auto quad = flatProjection(six).quad;
    const QRectF inner(QPointF(std::max(quad.topLeft.x(), quad.bottomLeft.x()), std::max(quad.topLeft.y(), quad.topRight.y())),
                       QPointF(std::min(quad.topRight.x(), quad.bottomRight.x()),
                               std::min(quad.bottomLeft.y(), quad.bottomRight.y())));
    const double fit = std::max(kCard.width() / p0.width(), kCard.height() / p0.height());
    const double cover = 1.01 * std::max(kCanvas.width() / inner.width(), kCanvas.height() / inner.height());
    const auto result = polygon(six.projection(kCard, kCanvas)).boundingRect();
    // Scaling about the card multiplies the outline's size by the zoom, k = 0.5.
    EXPECT_NEAR(result.width() / p0.width(), (fit + cover) / 2, 1e-6);
}

TEST(CardAngle, BesideTiltFacesTheCamera) {
    studio::RecordingCameraBubbleSettings camera;
    camera.layout = studio::RecordingCameraLayout::beside;
    camera.besideTilt = true;
    camera.center.x = 0.3;
    EXPECT_EQ(CardAngle::besideTilt(camera), (CardAngle{4, -16, 0, 22, false}));
    camera.center.x = 0.5;
    EXPECT_EQ(CardAngle::besideTilt(camera)->rotationY, 16);
    camera.besideTilt = false;
    EXPECT_FALSE(CardAngle::besideTilt(camera));
    camera.besideTilt = true;
    camera.layout = studio::RecordingCameraLayout::bubble;
    EXPECT_FALSE(CardAngle::besideTilt(camera));
}

}  // namespace
