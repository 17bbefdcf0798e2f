#include "annotation/editor/CanvasPassGeometry.h"

#include <gtest/gtest.h>

namespace annotation {
namespace {

AnnotationBackgroundSettings solidLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({.id = "a", .title = "A", .red = 0.2});
    return look;
}

AnnotationBackgroundSettings tiltedLook(double zoom = 1) {
    AnnotationBackgroundSettings look = solidLook();
    look.camera.tiltXDegrees = 12;
    look.camera.rotationYDegrees = -18;
    look.camera.zoom = zoom;
    return look;
}

AnnotationBackgroundSettings bleedLook(double strength = 18) {
    AnnotationBackgroundSettings look = solidLook();
    look.progressiveBlur.isEnabled = true;
    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    look.progressiveBlur.strength = strength;
    return look;
}

CanvasPassInputs inputsWith(AnnotationBackgroundSettings look) {
    CanvasPassInputs in;
    in.viewSize = {1000, 700};
    in.displayScale = 1;
    in.sourceID = 7;
    in.imageSize = {1200, 800};
    in.backgroundSettings = std::move(look);
    return in;
}

TEST(CanvasPassGeometryTest, RenderScaleKeepsTwelveMillionPixels) {
    EXPECT_NEAR(canvasRenderScale({3000, 2000}, 2), 0.70711, 1e-5);
    EXPECT_NEAR(canvasRenderScale({6000, 4000}, 2), 0.35355, 1e-5);
    EXPECT_EQ(canvasRenderScale({800, 600}, 2), 1);
    EXPECT_EQ(canvasRenderScale({0, 0}, 2), 1);
}

TEST(CanvasPassGeometryTest, MagnificationFollowsTheProjectedViewBetweenOneAndThree) {
    const QSizeF view(1000, 700);
    const auto quadOfWidth = [](double w, double h) {
        return AnnotationCameraQuad::of(QRectF(0, 0, w, h));
    };
    EXPECT_DOUBLE_EQ(projectedMagnification(quadOfWidth(1500, 700), view), 1.5);
    EXPECT_DOUBLE_EQ(projectedMagnification(quadOfWidth(5000, 700), view), 3);
    EXPECT_DOUBLE_EQ(projectedMagnification(quadOfWidth(500, 300), view), 1);
    // A view of one point is not divided by.
    EXPECT_DOUBLE_EQ(projectedMagnification(quadOfWidth(2, 1), QSizeF(1, 1)), 2);
}

TEST(CanvasPassGeometryTest, TiltCountsBeyondATenThousandth) {
    struct Case {
        const char* name;
        double zoom;
        bool tilted;
    };
    for (const Case& c : {Case{"zoom 1.00005", 1.00005, false}, Case{"zoom 1.0002", 1.0002, true}}) {
        SCOPED_TRACE(c.name);
        AnnotationBackgroundSettings look = solidLook();
        look.camera.zoom = c.zoom;
        look.camera.panX = 0.00004;
        const CanvasPass pass(inputsWith(look));
        EXPECT_EQ(pass.tilted, c.tilted);
        EXPECT_EQ(pass.surfaceMapping.has_value(), c.tilted);
    }
}

TEST(CanvasPassGeometryTest, BlurStrengthAboveOneHundredthCounts) {
    for (const auto& [strength, on] : {std::pair{0.01, false}, std::pair{0.0101, true}}) {
        AnnotationBackgroundSettings look = bleedLook(strength);
        EXPECT_EQ(CanvasPass(inputsWith(look)).bleedBlur, on) << strength;
        look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
        const CanvasPass clipped(inputsWith(look));
        EXPECT_EQ(clipped.clippedBlur, on) << strength;
        EXPECT_FALSE(clipped.bleedBlur);
    }
}

TEST(CanvasPassGeometryTest, CropAndLiveTextHoldTheCameraFlat) {
    AnnotationBackgroundSettings look = tiltedLook();
    look.progressiveBlur = bleedLook().progressiveBlur;
    for (const char* mode : {"cropping", "live text"}) {
        SCOPED_TRACE(mode);
        CanvasPassInputs in = inputsWith(look);
        (std::string(mode) == "cropping" ? in.isCropping : in.isLiveTextActive) = true;
        const CanvasPass pass(in);
        EXPECT_FALSE(pass.tilted);
        EXPECT_EQ(pass.camera, flatCanvasCamera());
        EXPECT_FALSE(pass.surfaceMapping);
        EXPECT_FALSE(pass.bleedBlur);
        EXPECT_FALSE(pass.clippedBlur);
        EXPECT_EQ(pass.projection.forward, AnnotationHomography{});
    }
    const CanvasPass tilted(inputsWith(look));
    EXPECT_TRUE(tilted.tilted);
    EXPECT_TRUE(tilted.bleedBlur);
}

TEST(CanvasPassGeometryTest, CroppingUsesTheWiderInsets) {
    CanvasPassInputs in = inputsWith(AnnotationBackgroundSettings{});
    in.viewSize = {800, 600};
    in.imageSize = {2000, 1000};
    in.displayScale = 2;
    EXPECT_NEAR(CanvasPass(in).viewport.scale, 0.356, 1e-12);
    in.isCropping = true;
    EXPECT_NEAR(CanvasPass(in).viewport.scale, 0.33, 1e-12);
}

TEST(CanvasPassGeometryTest, SceneFrameIsThePictureWithoutABackdropScene) {
    const CanvasPass bare(inputsWith(AnnotationBackgroundSettings{}));
    EXPECT_EQ(bare.sceneFrame, bare.displayLayout.imageFrame);
    const CanvasPass solid(inputsWith(solidLook()));
    EXPECT_EQ(solid.sceneFrame, solid.canvasFrame);
    EXPECT_GT(solid.canvasFrame.width(), solid.displayLayout.imageFrame.width());
}

TEST(CanvasPassGeometryTest, TheMotionLookWinsWhileSet) {
    CanvasPassInputs in = inputsWith(AnnotationBackgroundSettings{});
    in.motionPreviewSettings = solidLook();
    EXPECT_EQ(CanvasPass(in).effectiveSettings, solidLook());
    in.motionPreviewSettings.reset();
    EXPECT_EQ(CanvasPass(in).effectiveSettings, AnnotationBackgroundSettings{});
}

TEST(CanvasPassGeometryTest, SettleIsEligibleOnlyAtRest) {
    struct Case {
        const char* name;
        bool press;
        bool selection;
        bool busy;
        bool eligible;
    };
    for (const Case& c : {Case{"at rest", false, false, false, true},
                          Case{"a press", true, false, false, false},
                          Case{"a selection", false, true, false, false},
                          Case{"a mark moving", false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        CanvasPassInputs in = inputsWith(bleedLook());
        in.hasActiveInteraction = c.press;
        in.hasSelection = c.selection;
        in.isEngineBusy = c.busy;
        EXPECT_EQ(CanvasPass(in).settleKey.isEligible, c.eligible);
    }
    EXPECT_TRUE(isSettleBlockingInteraction(interaction::Translating{}));
    EXPECT_FALSE(isSettleBlockingInteraction(interaction::Idle{}));
}

TEST(CanvasPassGeometryTest, StoredRendersShowOnlyForTheirOwnKey) {
    CanvasPassInputs in = inputsWith(bleedLook());
    const CanvasPass first(in);
    ASSERT_GE(first.settleKey.contentPixelWidth, 1);
    AnnotationSceneSettleKey stored = first.settleKey;
    in.settledKey = &stored;
    EXPECT_TRUE(CanvasPass(in).showsSettledImage);
    stored.contentPixelWidth += 1;  // rendered before a zoom
    EXPECT_FALSE(CanvasPass(in).showsSettledImage);
    stored = first.settleKey;
    stored.settings.progressiveBlur.strength = std::nextafter(18.0, 19.0);
    EXPECT_FALSE(CanvasPass(in).showsSettledImage);

    AnnotationBackgroundSettings clipped = bleedLook();
    clipped.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
    CanvasPassInputs blur = inputsWith(clipped);
    blur.hasProgressivelyBlurredImage = true;
    blur.progressivelyBlurredSourceID = 6;  // another picture
    EXPECT_FALSE(CanvasPass(blur).showsBlurredImage);
    blur.progressivelyBlurredSourceID = 7;
    EXPECT_TRUE(CanvasPass(blur).showsBlurredImage);
}

TEST(CanvasPassGeometryTest, TheSurfaceMappingCarriesPicturePointsThroughTheTilt) {
    const CanvasPass pass(inputsWith(tiltedLook()));
    ASSERT_TRUE(pass.surfaceMapping);
    const QRectF frame = pass.displayLayout.imageFrame;
    const double s = frame.width() / 1200;
    const auto mapped = pass.surfaceMapping->pictureToCanvas(Vec{300, 200, 1});
    ASSERT_TRUE(mapped);
    const QPointF expected =
        (pass.projection.forward.map(frame.topLeft() + QPointF(300, 200) * s) - frame.topLeft()) / s;
    EXPECT_NEAR(mapped->x, expected.x(), 1e-9);
    EXPECT_NEAR(mapped->y, expected.y(), 1e-9);
    EXPECT_EQ(mapped->z, 1);

    // A point shown on the tilted picture comes back to where it lies on the plane.
    const QPointF onPlane = frame.center();
    const auto back = pass.planePoint(pass.projection.forward.map(onPlane));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x(), onPlane.x(), 1e-6);
    EXPECT_NEAR(back->y(), onPlane.y(), 1e-6);
    // Outside the canvas frame a tilted pass has no plane point.
    EXPECT_FALSE(pass.planePoint(QPointF(-50, -50)));
}

TEST(CanvasPassGeometryTest, DrawingBoundsGrowAtMostHalfTheViewBeyondEachEdge) {
    CanvasPassInputs in = inputsWith(tiltedLook(2.4));
    in.viewport.update({in.backgroundSettings.metrics(in.imageSize).canvasSize,
                              in.viewSize, 1, canvasFitInsets(false)});
    in.viewport.zoom(in.viewport.scale * 4);
    const CanvasPass pass(in);
    const QRectF view(QPointF(0, 0), in.viewSize);
    EXPECT_TRUE(pass.drawingBounds.contains(view));
    EXPECT_TRUE(view.adjusted(-500, -350, 500, 350).contains(pass.drawingBounds));

    const CanvasPass flat(inputsWith(solidLook()));
    EXPECT_EQ(flat.drawingBounds, view);
}

}  // namespace
}  // namespace annotation
