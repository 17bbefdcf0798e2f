#include "studio/render/StudioCameraBubble.h"

#include <QPainter>
#include <cmath>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "annotation/engine/GaussianBlur.h"
#include "studio/render/StudioFrameCompositor.h"

namespace {

using namespace studio;
using namespace studio::render;

// Stands in for the segmentation service: the "person" is the middle ellipse of the picture.
class FakeCutout final : public StudioCameraCutout {
public:
    std::optional<QImage> backgroundBlurImage(const QImage& camera, double fraction) override {
        ++blurCalls;
        QImage blurred = annotation::gaussianBlur(camera, std::min(camera.width(), camera.height()) * fraction);
        QPainter p(&blurred);
        p.setClipRegion(QRegion(personArea(camera.size()), QRegion::Ellipse));
        p.drawImage(0, 0, camera);
        return blurred;
    }
    std::optional<QImage> personCutout(const QImage& camera) override {
        QImage person(camera.size(), QImage::Format_ARGB32_Premultiplied);
        person.fill(Qt::transparent);
        QPainter p(&person);
        p.setClipRegion(QRegion(personArea(camera.size()), QRegion::Ellipse));
        p.drawImage(0, 0, camera);
        return person;
    }
    static QRect personArea(QSize size) {
        return QRect(size.width() / 4, size.height() / 6, size.width() / 2, size.height());
    }
    int blurCalls = 0;
};

TEST(StudioCameraBubbleTest, ShadowLayerSizeAndKey) {
    StudioCameraBubble bubble;
    const auto shadow = bubble.bubbleShadow({800, 400, 300, 300}, 150, {1920, 1080});
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->image.size(), QSize(452, 452));  // pad = ceil(2 × 30.24 + 12.96) + 2 = 76
    EXPECT_EQ(bubble.bubbleShadow({800, 400, 300, 300}, 150, {1920, 1080})->image.cacheKey(), shadow->image.cacheKey());
    EXPECT_NE(bubble.bubbleShadow({800, 400, 300, 300}, 150.001, {1920, 1080})->image.cacheKey(),
              shadow->image.cacheKey());
}

TEST(StudioCameraBubbleTest, EdgeMasks) {
    const QImage& sides = popOutEdgeMask(0);
    const QImage& bottom = popOutEdgeMask(0.2);
    ASSERT_EQ(sides.size(), QSize(128, 256));
    for (int row : {0, 100, 255}) {
        const uchar* line = sides.constScanLine(row);
        EXPECT_EQ(line[0], 0);
        EXPECT_EQ(line[127], 0);
        for (int j = 9; j <= 118; ++j) ASSERT_EQ(line[j], 255) << j;
    }
    EXPECT_EQ(bottom.constScanLine(255)[64], 0);
    EXPECT_EQ(bottom.constScanLine(100)[64], 255);
    EXPECT_EQ(&popOutEdgeMask(0.2), &bottom);  // made once
}

TEST(StudioCameraBubbleTest, BlurredBackgroundIsMadeOncePerFrameSizeBlurAndGrade) {
    FakeCutout cutout;
    StudioCameraBubble bubble;
    RecordingCameraBubbleSettings camera;
    camera.layout = RecordingCameraLayout::bubble;
    camera.backgroundBlur = RecordingCameraBackgroundBlur::light;
    const QImage frame = render_fixtures::cameraFrame({160, 90});
    EXPECT_TRUE(bubble.blurredBubbleImage(&cutout, camera, frame, frame, {160, 90}));
    EXPECT_TRUE(bubble.blurredBubbleImage(&cutout, camera, frame, frame, {160, 90}));
    EXPECT_EQ(cutout.blurCalls, 1);
    camera.grade.warmth = 0.3;
    EXPECT_TRUE(bubble.blurredBubbleImage(&cutout, camera, frame, frame, {160, 90}));
    EXPECT_EQ(cutout.blurCalls, 2);
    camera.layout = RecordingCameraLayout::cutout;
    EXPECT_FALSE(bubble.blurredBubbleImage(&cutout, camera, frame, frame, {160, 90}));
    camera.layout = RecordingCameraLayout::bubble;
    EXPECT_FALSE(bubble.blurredBubbleImage(nullptr, camera, frame, frame, {160, 90}));  // no service: plain
}

// A preview draws faster than the camera changes: the person's layer and its shadow are made
// once per picture and place, and the kept ones draw the same picture.
TEST(StudioCameraBubbleTest, PopOutPersonIsMadeOncePerPictureAndPlace) {
    render_fixtures::ensureGuiApplication();
    FakeCutout cutout;
    const QImage person = *cutout.personCutout(render_fixtures::cameraFrame({320, 180}));
    const QRectF bubble(300, 140, 140, 120);
    const QRectF popOut(290, 120, 160, 90);
    StudioCameraBubble camera;
    const auto draw = [&](const QImage& picture, const QRectF& place) {
        QImage canvas(480, 270, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(40, 60, 90));
        QPainter painter(&canvas);
        camera.drawPopOutCamera(painter, picture, false, RecordingPopOutBackdrop::none, bubble, place, {480, 270});
        return canvas;
    };
    const QImage first = draw(person, popOut);
    EXPECT_EQ(camera.popOutLayerCount(), 1);
    EXPECT_EQ(draw(person, popOut), first);
    EXPECT_EQ(camera.popOutLayerCount(), 1);
    QImage next = person.copy();
    EXPECT_EQ(draw(next, popOut), first) << "the same pixels in a new picture";
    EXPECT_EQ(camera.popOutLayerCount(), 2);
    EXPECT_NE(draw(next, popOut.translated(20, 0)), first);
    EXPECT_EQ(camera.popOutLayerCount(), 3);
}

TEST(StudioCameraBubbleTest, ThreeCameraFormsReferences) {
    render_fixtures::ensureGuiApplication();
    const QImage screen = render_fixtures::uiScreen({960, 540});
    const QImage camera = render_fixtures::cameraFrame({640, 480});
    struct Case {
        const char* name;
        RecordingCameraLayout layout;
        RecordingCameraBackgroundBlur blur;
        RecordingPopOutBackdrop backdrop;
    } cases[] = {
        {"camera-blurred-background", RecordingCameraLayout::bubble, RecordingCameraBackgroundBlur::strong,
         RecordingPopOutBackdrop::none},
        {"camera-pop-out-sunset", RecordingCameraLayout::cutout, RecordingCameraBackgroundBlur::off,
         RecordingPopOutBackdrop::sunset},
        {"camera-pop-out-free", RecordingCameraLayout::cutout, RecordingCameraBackgroundBlur::off,
         RecordingPopOutBackdrop::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudioFrameCompositorConfiguration config;
        config.canvasSize = {480, 270};
        config.style.background = StoredColor{"", "", 0.2, 0.25, 0.35, 1};
        config.style.padding = 0.08;
        config.style.camera.layout = c.layout;
        config.style.camera.backgroundBlur = c.blur;
        config.style.camera.popOutBackdrop = c.backdrop;
        config.style.camera.size = 0.4;
        config.layoutInputs.includeBubble = true;
        config.cameraCutout = std::make_shared<FakeCutout>();
        StudioFrameCompositor compositor(config);
        QImage frame(480, 270, QImage::Format_ARGB32_Premultiplied);
        ASSERT_TRUE(compositor.render(screen, &camera, false, frame, 0, 0));
        render_fixtures::expectMatchesReference(frame, c.name, 6);
    }
}

// How far outside an edge a shadow of opacity `opacity` fades to an eighth of it, in pixels, as
// `alphaAt(d)` (0…1, d pixels out) gives it; a Gaussian of deviation σ gets there at 1.15 σ.
template <typename Alpha>
double deviationFromFalloff(Alpha alphaAt, double opacity) {
    for (int d = 0; d < 400; ++d)
        if (alphaAt(d) <= opacity / 8) return d / 1.15;
    return 400;
}

// The pop-out card's shadow blurs by 0.045 of the canvas's shorter side and the person's by
// 0.014, each a Gaussian of half that, as the bubble's shadows are; measured in an exported
// frame (the card's left edge over a plain backdrop) and in the person's layer.
TEST(StudioCameraBubbleTest, PopOutShadowsBlurByTheirRadius) {
    render_fixtures::ensureGuiApplication();
    const QSize canvas(3840, 2160);
    const double m = 2160;
    QImage plain(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    plain.fill(QColor(230, 230, 230));
    StudioFrameCompositorConfiguration config;
    config.canvasSize = canvas;
    config.style.background = StoredColor{"", "", 230 / 255.0, 230 / 255.0, 230 / 255.0, 1};
    config.style.shadow = 0;
    config.style.camera.layout = RecordingCameraLayout::cutout;
    config.style.camera.popOutBackdrop = RecordingPopOutBackdrop::sunset;
    config.style.camera.size = 0.3;
    config.layoutInputs.includeBubble = true;
    StudioFrameCompositor compositor(config);
    compositor.setCameraIsPumped(true);  // no person yet: the card alone
    QImage frame(canvas, QImage::Format_ARGB32_Premultiplied);
    const QImage camera = render_fixtures::cameraFrame({640, 480});
    ASSERT_TRUE(compositor.render(plain, &camera, false, frame, 0, 0));
    const auto placement = compositor.lastPopOutPlacement();
    ASSERT_TRUE(placement);
    const QRectF bubble = placement->bubble;
    const int row = int(bubble.center().y());
    const int edge = int(std::floor(bubble.left()));
    const auto cardShadow = [&](int d) { return 1 - qGreen(frame.pixel(edge - 1 - d, row)) / 230.0; };
    ASSERT_GT(cardShadow(0), 0.1) << "a shadow along the card's edge";
    EXPECT_NEAR(deviationFromFalloff(cardShadow, 0.4), 0.0225 * m, 0.15 * 0.0225 * m);

    QImage person(640, 480, QImage::Format_ARGB32_Premultiplied);
    person.fill(Qt::white);
    const auto made = StudioPopOutLayer::make(person, *placement);
    ASSERT_TRUE(made);
    const int personRow = int(bubble.center().y()) - made->at.y();
    int ink = 0;
    while (ink < made->layer.width() && qAlpha(made->layer.pixel(ink, personRow)) < 128) ++ink;
    ASSERT_LT(ink, made->layer.width());
    const auto personShadow = [&](int d) { return qAlpha(made->shadow.pixel(std::max(0, ink - 1 - d), personRow)) / 255.0; };
    EXPECT_NEAR(deviationFromFalloff(personShadow, 0.38), 0.007 * m, 0.2 * 0.007 * m);
}

TEST(StudioCameraBubbleTest, APumpedCutOutCameraShowsOnlyThePumpsPersonNeverThePlainCamera) {
    render_fixtures::ensureGuiApplication();
    const QImage screen = render_fixtures::uiScreen({960, 540});
    const QImage camera = render_fixtures::cameraFrame({640, 480});
    StudioFrameCompositorConfiguration config;
    config.canvasSize = {480, 270};
    config.style.background = StoredColor{"", "", 0.2, 0.25, 0.35, 1};
    config.style.padding = 0.08;
    config.style.camera.layout = RecordingCameraLayout::cutout;
    config.style.camera.size = 0.4;
    config.layoutInputs.includeBubble = true;
    const auto draw = [&](bool pumped, std::optional<StudioProcessedCamera> processed, const QImage* picture) {
        StudioFrameCompositor compositor(config);
        compositor.setCameraIsPumped(pumped);
        compositor.setProcessedCamera(std::move(processed));
        QImage frame(480, 270, QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(compositor.render(screen, picture, false, frame, 0, 0));
        return frame;
    };
    for (const auto backdrop : {RecordingPopOutBackdrop::none, RecordingPopOutBackdrop::sunset}) {
        SCOPED_TRACE(backdrop == RecordingPopOutBackdrop::none ? "free-standing" : "on a backdrop");
        config.style.camera.popOutBackdrop = backdrop;
        const QImage plainCamera = draw(false, std::nullopt, &camera);
        const QImage waiting = draw(true, std::nullopt, &camera);
        EXPECT_NE(waiting, plainCamera) << "the camera as it is, uncut, never shows";
        const StudioProcessedCamera blurred{camera, RecordingCameraBackgroundBlur::strong};
        EXPECT_EQ(draw(true, blurred, &camera), waiting) << "a picture of the other effect waits too";
        if (backdrop == RecordingPopOutBackdrop::none) {
            EXPECT_EQ(waiting, draw(false, std::nullopt, nullptr)) << "nothing but the screen";
        }
        FakeCutout cutout;
        const StudioProcessedCamera person{*cutout.personCutout(camera), std::nullopt};
        const QImage cutOut = draw(true, person, &camera);
        EXPECT_NE(cutOut, waiting);
        EXPECT_NE(cutOut, plainCamera);
    }
}

TEST(StudioCameraBubbleTest, APersonsLayerMadeAheadDrawsWhatTheCompositorWouldHaveMade) {
    render_fixtures::ensureGuiApplication();
    const QImage screen = render_fixtures::uiScreen({960, 540});
    const QImage camera = render_fixtures::cameraFrame({640, 480});
    FakeCutout cutout;
    const QImage person = *cutout.personCutout(camera);
    for (const auto backdrop : {RecordingPopOutBackdrop::none, RecordingPopOutBackdrop::sunset}) {
        SCOPED_TRACE(backdrop == RecordingPopOutBackdrop::none ? "free-standing" : "on a backdrop");
        StudioFrameCompositorConfiguration config;
        config.canvasSize = {480, 270};
        config.style.background = StoredColor{"", "", 0.2, 0.25, 0.35, 1};
        config.style.camera.layout = RecordingCameraLayout::cutout;
        config.style.camera.popOutBackdrop = backdrop;
        config.style.camera.mirrored = true;
        config.style.camera.grade.saturation = -0.8;  // the layer must come graded
        config.style.camera.size = 0.4;
        config.layoutInputs.includeBubble = true;
        const auto draw = [&](std::optional<StudioPopOutLayer> popOut, std::optional<StudioPopOutPlacement>* placed) {
            StudioFrameCompositor compositor(config);
            compositor.setCameraIsPumped(true);
            compositor.setProcessedCamera(StudioProcessedCamera{person, std::nullopt, std::move(popOut)});
            QImage frame(480, 270, QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(compositor.render(screen, &camera, false, frame, 0, 0));
            if (placed) *placed = compositor.lastPopOutPlacement();
            return frame;
        };
        std::optional<StudioPopOutPlacement> placement;
        const QImage madeInPlace = draw(std::nullopt, &placement);
        ASSERT_TRUE(placement);
        // The person's rectangle has the 4:3 camera's shape.
        EXPECT_NEAR(placement->popOutRect.width() / placement->popOutRect.height(), 640.0 / 480.0, 1e-9);
        EXPECT_EQ(placement->grade, config.style.camera.grade);
        const auto ahead = StudioPopOutLayer::make(person, *placement);
        ASSERT_TRUE(ahead);
        EXPECT_EQ(draw(ahead, nullptr), madeInPlace);

        StudioPopOutPlacement elsewhere = *placement;
        elsewhere.bubble.translate(30, 0);
        elsewhere.popOutRect.translate(30, 0);
        EXPECT_EQ(draw(StudioPopOutLayer::make(person, elsewhere), nullptr), madeInPlace)
            << "a layer made for another place is not drawn";
    }
}

}  // namespace
