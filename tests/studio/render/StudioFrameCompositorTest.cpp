#include "studio/render/StudioFrameCompositor.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/render/StudioTransitionBlender.h"

namespace {

using namespace studio;
using namespace studio::render;
using render_fixtures::PanViewport;

RecordingStudioStyle cardStyle() {
    RecordingStudioStyle style;
    style.background = StoredColor{"", "", 0.18, 0.32, 0.62, 1};
    style.padding = 0.1;
    style.cornerRadius = 0.04;
    style.shadow = 0.8;
    style.camera.isVisible = false;
    return style;
}

StudioFrameCompositorConfiguration configuration(QSize canvas = {480, 270}) {
    render_fixtures::ensureGuiApplication();
    StudioFrameCompositorConfiguration config;
    config.canvasSize = canvas;
    config.style = cardStyle();
    config.timing.framesPerSecond = 30;
    return config;
}

QImage canvasImage(QSize size = {480, 270}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(StudioFrameCompositorTest, MotionBlurSampleCounts) {
    struct Case {
        double travel;
        int samples;
    } cases[] = {{0, 1}, {1.5, 1}, {1.6, 2}, {3, 2}, {30, 15}, {100, 24}, {std::nan(""), 1}};
    for (const auto& c : cases) EXPECT_EQ(motionBlurSampleCount(c.travel), c.samples) << c.travel;
}

TEST(StudioFrameCompositorTest, TheZoomTimelineDrivesTheViewportAndTilt) {
    const ViewportTimelineSource still(nullptr);
    EXPECT_FALSE(still.hasAngles());
    EXPECT_EQ(still.frame(3).magnification, 1);

    zoom::ZoomCue cue;
    cue.start = 1;
    cue.end = 3;
    cue.zoom = 2;
    cue.anchorMode = zoom::ZoomAnchorMode::pinnedAnchor;
    cue.pinnedPoint = {0.3, 0.3};
    cue.angle = zoom::TiltPreset::isoLeft;
    const RecordingClipTimeline clips{{RecordingClipSegment::make(0, 4)}};
    const auto timeline = std::make_shared<zoom::ViewportTimeline>(std::vector<zoom::ZoomCue>{cue},
                                                                   recorder::PointerCaptureFile{}, clips);
    auto config = configuration();
    config.viewport = std::make_shared<ViewportTimelineSource>(timeline);
    EXPECT_TRUE(config.viewport->hasAngles());
    StudioFrameCompositor compositor(config);
    EXPECT_TRUE(compositor.hasAngles());
    EXPECT_GT(compositor.screenRect(2).width(), compositor.screenRect(0).width() * 1.5);
    EXPECT_FALSE(isFlat(compositor.cardAngle(2)));
    EXPECT_TRUE(isFlat(compositor.cardAngle(0)));
}

TEST(StudioFrameCompositorTest, RepeatedFrameComesFromTheScreenLayerCache) {
    StudioFrameCompositor compositor(configuration());
    const QImage screen = render_fixtures::uiScreen({640, 360});
    QImage first = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, true, first, 1.0, 1.0));
    QImage second = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, true, second, 1.0 + 1.0 / 30, 1.1));
    EXPECT_EQ(compositor.reusedScreenFrameCount(), 1);
    EXPECT_EQ(first, second);
    // Equal pixels in another frame object are composed again.
    QImage third = canvasImage();
    ASSERT_TRUE(compositor.render(render_fixtures::uiScreen({640, 360}), nullptr, true, third, 1.2, 1.2));
    EXPECT_EQ(compositor.reusedScreenFrameCount(), 1);
    EXPECT_EQ(first, third);

    QImage wrongSize = canvasImage({100, 100});
    EXPECT_EQ(compositor.render(screen, nullptr, false, wrongSize, 1, 1).error(), StudioRenderError::writerFailed);
}

TEST(StudioFrameCompositorTest, SiblingsShareOneScreenLayerCopy) {
    StudioFrameCompositor compositor(configuration());
    const auto sibling = compositor.makeSibling();
    const QImage screen = render_fixtures::uiScreen({640, 360});
    QImage first = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, true, first, 1.0, 1.0));
    QImage second = canvasImage();
    ASSERT_TRUE(sibling->render(screen, nullptr, true, second, 1.0 + 1.0 / 60, 1.0));
    EXPECT_EQ(sibling->reusedScreenFrameCount(), 1);
    // As the sibling would have drawn it itself.
    StudioFrameCompositor alone(configuration());
    QImage drawn = canvasImage();
    ASSERT_TRUE(alone.render(screen, nullptr, false, drawn, 1.0 + 1.0 / 60, 1.0));
    EXPECT_EQ(alone.reusedScreenFrameCount(), 0);
    EXPECT_EQ(second, drawn);
}

// The preview halves a screen picture far larger than its card where an export reduces it by
// area: the card shows the same picture, within a few levels, for sizes that halve once and
// several times; the card's edge and the backdrop are as the export draws them.
TEST(StudioFrameCompositorTest, APreviewHalvingTheScreenDrawsWhatTheExportDraws) {
    for (const QSize screenSize : {QSize(1280, 720), QSize(3840, 2160)}) {
        SCOPED_TRACE(screenSize.width());
        const QImage screen = render_fixtures::uiScreen(screenSize);
        StudioFrameCompositor exporting(configuration());
        auto previewConfig = configuration();
        previewConfig.reducesScreenByHalves = true;
        StudioFrameCompositor preview(previewConfig);
        QImage exported = canvasImage();
        ASSERT_TRUE(exporting.render(screen, nullptr, false, exported, 1, 1));
        QImage previewed = canvasImage();
        ASSERT_TRUE(preview.render(screen, nullptr, false, previewed, 1, 1));
        double squares = 0;
        int worst = 0;
        for (int y = 0; y < exported.height(); ++y) {
            for (int x = 0; x < exported.width(); ++x) {
                const QRgb a = exported.pixel(x, y);
                const QRgb b = previewed.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    squares += double(d) * d;
                    worst = std::max(worst, std::abs(d));
                }
            }
        }
        const double meanSquare = squares / (3.0 * exported.width() * exported.height());
        EXPECT_GT(10 * std::log10(255.0 * 255.0 / std::max(meanSquare, 1e-9)), 35);  // PSNR in dB
        EXPECT_LT(worst, 64);  // no line lost: text lines differ at their edges only
    }
}

TEST(StudioFrameCompositorTest, ZoomFillLastsOneRender) {
    for (double amount : {0.0001, 0.0002}) {
        SCOPED_TRACE(amount);
        auto config = configuration();
        config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{}, zoom::ViewportFrame{}, 1, amount);
        StudioFrameCompositor compositor(config);
        const QRectF card = compositor.layout().cardRect;
        const QImage screen = render_fixtures::uiScreen({640, 360});
        for (int i = 0; i < 2; ++i) {
            QImage frame = canvasImage();
            ASSERT_TRUE(compositor.render(screen, nullptr, true, frame, 0.5, 0.5));
        }
        EXPECT_EQ(compositor.layout().cardRect, card);  // put back after each render
        // A zoom-filled frame never uses the screen-layer cache.
        EXPECT_EQ(compositor.reusedScreenFrameCount(), amount > 0.0001 ? 0 : 1);
    }
}

TEST(StudioFrameCompositorTest, LookChangesBlendThenSettleIntoTheCache) {
    auto config = configuration();
    StudioLookTrack track;
    track.base = cardStyle();
    RecordingStudioStyle wide = cardStyle();
    wide.padding = 0.02;
    track.entries = {{0, 2, cardStyle()}, {2, 4, wide}};
    config.lookTrack = track;
    StudioFrameCompositor compositor(config);
    const QImage screen = render_fixtures::uiScreen({640, 360});
    const auto renderAt = [&](double t) {
        QImage frame = canvasImage();
        EXPECT_TRUE(compositor.render(screen, nullptr, false, frame, t, t));
        return frame;
    };
    const QImage first = renderAt(1);
    EXPECT_FALSE(compositor.isInLookTransition());
    EXPECT_EQ(compositor.cachedLookCount(), 1u);
    const double narrowCard = compositor.layout().cardRect.width();
    renderAt(2.1);  // the first half second of the second clip eases between the looks
    EXPECT_TRUE(compositor.isInLookTransition());
    EXPECT_EQ(compositor.cachedLookCount(), 1u);
    const double easing = compositor.layout().cardRect.width();
    renderAt(3);
    EXPECT_FALSE(compositor.isInLookTransition());
    EXPECT_EQ(compositor.cachedLookCount(), 2u);
    EXPECT_GT(easing, narrowCard);
    EXPECT_LT(easing, compositor.layout().cardRect.width());
    EXPECT_EQ(renderAt(1), first);  // back to a look already met
    EXPECT_EQ(compositor.cachedLookCount(), 2u);
}

// A sibling starts from the first compositor's look, also once a look track moved that one on.
TEST(StudioFrameCompositorTest, ASiblingDrawsTheFramesOfAFreshCompositor) {
    auto plain = configuration();
    plain.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{1.5, {0.3, 0.3}},
                                                   zoom::ViewportFrame{1.5, {0.6, 0.6}}, 1);
    auto looks = configuration();
    StudioLookTrack track;
    track.base = cardStyle();
    RecordingStudioStyle wide = cardStyle();
    wide.padding = 0.02;
    track.entries = {{0, 2, cardStyle()}, {2, 4, wide}};
    looks.lookTrack = track;
    const QImage screen = render_fixtures::uiScreen({640, 360});
    for (const auto& [name, config, firstDrawsAt] :
         {std::tuple{"plain", plain, -1.0}, std::tuple{"look track, moved on", looks, 3.0}}) {
        SCOPED_TRACE(name);
        StudioFrameCompositor first(config);
        if (firstDrawsAt >= 0) {
            QImage frame = canvasImage();
            ASSERT_TRUE(first.render(screen, nullptr, false, frame, firstDrawsAt, firstDrawsAt));
        }
        const auto sibling = first.makeSibling();
        StudioFrameCompositor fresh(config);
        for (double t : {0.5, 1.0, 3.0}) {
            QImage expected = canvasImage();
            QImage drawn = canvasImage();
            ASSERT_TRUE(fresh.render(screen, nullptr, false, expected, t, t));
            ASSERT_TRUE(sibling->render(screen, nullptr, false, drawn, t, t));
            EXPECT_EQ(drawn, expected) << "at " << t;
        }
    }
}

TEST(StudioFrameCompositorTest, KeystrokesGoAboveACameraThatFillsTheFrameOnlyWithACameraPicture) {
    auto config = configuration();
    config.style.camera.isVisible = true;
    config.style.camera.layout = RecordingCameraLayout::camera;
    config.layoutInputs.includeBubble = true;
    config.keystrokes = std::make_shared<recorder::KeystrokeCaptionTimeline>(
        std::vector<recorder::RecordingKeystrokeEvent>{{0.5, {"Ctrl"}, "K"}});
    config.keystrokePlacement = RecordingKeystrokePlacement::bottomCenter;
    const QImage screen = render_fixtures::uiScreen({640, 360});
    QImage camera(320, 180, QImage::Format_ARGB32_Premultiplied);
    camera.fill(QColor(250, 250, 250));

    StudioFrameCompositor compositor(config);
    const QRectF card = compositor.layout().cardRect;
    const QPointF pill(card.center().x(), card.bottom() - 0.045 * card.height() - 4);
    QImage withCamera = canvasImage();
    ASSERT_TRUE(compositor.render(screen, &camera, false, withCamera, 1, 1));
    // The pill darkens the white camera picture: it was drawn above it.
    EXPECT_LT(qRed(withCamera.pixel(pill.toPoint())), 140);
    EXPECT_GT(qRed(withCamera.pixel(card.center().toPoint() - QPoint(0, 20))), 240);
}

// The camera shows while a camera moment covers the moment or a look that showed it blends
// away, also when the look hides the camera.
TEST(StudioFrameCompositorTest, ACameraMomentOrABlendAwayShowsAHiddenCamera) {
    const QImage screen = render_fixtures::uiScreen({640, 360});
    QImage camera(320, 180, QImage::Format_ARGB32_Premultiplied);
    camera.fill(QColor(250, 200, 40));
    const auto isCamera = [](QRgb pixel) { return qRed(pixel) > 240 && qGreen(pixel) > 190 && qBlue(pixel) < 60; };
    const QSize canvas(480, 270);
    RecordingStudioStyle shown = cardStyle();
    shown.camera.isVisible = true;
    shown.camera.layout = RecordingCameraLayout::bubble;
    auto base = configuration(canvas);
    base.layoutInputs.includeBubble = true;
    const QPointF bubble = RecordingStudioLayout::make(shown, QSizeF(canvas), base.layoutInputs).bubbleRect.center();
    // A small moment sits in the lower right corner of a camera that had no place: 0.24 of the
    // shorter side, 0.045 of it from the edges.
    const QPointF smallCorner(480 - 0.045 * 270 - 0.12 * 270, 270 - 0.045 * 270 - 0.12 * 270);

    struct Case {
        const char* name;
        std::optional<RecordingCameraSceneLook> moment;  // over source 0 ... 4
        bool blendsFromShown = false;  // clips at 0 ... 2 with the camera, 2 ... 4 without
        double at;
        QPointF where;
        bool drawn;
    } cases[] = {
        {"no moment, hidden", std::nullopt, false, 2, QPointF(240, 135), false},
        {"a small moment", RecordingCameraSceneLook::small, false, 2, smallCorner, true},
        {"a full moment", RecordingCameraSceneLook::full, false, 2, QPointF(240, 135), true},
        {"blending away", std::nullopt, true, 2.2, bubble, true},
        {"blended away", std::nullopt, true, 3, bubble, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = base;
        if (c.moment) {
            RecordingCameraScene scene;
            scene.start = 0;
            scene.end = 4;
            scene.look = *c.moment;
            config.cameraScenes = {scene};
        }
        if (c.blendsFromShown) {
            StudioLookTrack track;
            track.base = cardStyle();
            track.entries = {{0, 2, shown}, {2, 4, cardStyle()}};
            config.lookTrack = track;
        }
        StudioFrameCompositor compositor(config);
        QImage frame = canvasImage(canvas);
        ASSERT_TRUE(compositor.render(screen, &camera, false, frame, c.at, c.at));
        EXPECT_EQ(isCamera(frame.pixel(c.where.toPoint())), c.drawn);
    }
}

TEST(StudioFrameCompositorTest, PressEffectsOffDrawThePointerWithoutItsRipple) {
    const auto render = [](bool pressed, bool showsPressEffects) {
        auto config = configuration();
        recorder::PointerCaptureFile capture;
        capture.travel = {{0, 0.44, 0.46}, {2, 0.44, 0.46}};
        if (pressed) {
            capture.presses = {{0.95, 0.44, 0.46, 0, recorder::PointerPressEvent::PressPhase::down},
                               {1.05, 0.44, 0.46, 0, recorder::PointerPressEvent::PressPhase::up}};
        }
        config.pointer = std::make_shared<recorder::PointerTimeline>(recorder::PointerTimeline::make(
            capture, 2, QSizeF(960, 540), CursorSmoothing::off, std::nullopt, std::nullopt));
        config.showsPressEffects = showsPressEffects;
        StudioFrameCompositor compositor(config);
        QImage frame = canvasImage();
        EXPECT_TRUE(compositor.render(render_fixtures::uiScreen({960, 540}), nullptr, false, frame, 1.0, 1.0));
        return frame;
    };
    const QImage unpressed = render(false, true);
    EXPECT_NE(render(true, true), unpressed);
    EXPECT_EQ(render(true, false), unpressed);
}

TEST(StudioFrameCompositorTest, AReusedDestinationKeepsItsBackdropOnlyWhileNothingButThePointerDrawsPastTheCard) {
    // Frames drawn one after another into one destination with its memo come out as frames
    // drawn afresh, whatever else is drawn; the memo says the backdrop stayed only when
    // nothing but the pointer (drawn through the card's shape) came over the card.
    recorder::PointerCaptureFile capture;
    // From inside the card to past its corner, pressed on the way: ripples at the edge.
    capture.travel = {{0, 0.5, 0.5}, {1, 1.3, 1.2}};
    capture.presses = {{0.45, 0.95, 0.9, 0, recorder::PointerPressEvent::PressPhase::down},
                       {0.6, 1.0, 0.95, 0, recorder::PointerPressEvent::PressPhase::up}};
    const auto pointer = std::make_shared<recorder::PointerTimeline>(recorder::PointerTimeline::make(
        capture, 1, QSizeF(960, 540), CursorSmoothing::off, std::nullopt, std::nullopt));
    struct Case {
        const char* name;
        bool keystrokes = false;
        bool pans = false;
        bool camera = false;  // a bubble over the card's corner for the first half of the frames
        bool holds = true;
    } cases[] = {
        {"the pointer over a still card"},
        {"the pointer over a motion-blurred pan", false, true},
        {"a keystroke caption", true, false, false, false},
        {"a camera bubble that ends before the screen", false, false, true},
    };
    const QImage screen = render_fixtures::uiScreen({960, 540});
    QImage cameraPicture(320, 180, QImage::Format_ARGB32_Premultiplied);
    cameraPicture.fill(QColor(250, 200, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = configuration();
        config.pointer = pointer;
        config.style.cursorStyle = CursorStyle::ring;
        if (c.pans) {
            // About 2.5 pixels a frame: two samples, which the card layer draws.
            config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{1.5, {0.3, 0.3}},
                                                            zoom::ViewportFrame{1.5, {0.4, 0.4}}, 1.0);
        }
        if (c.camera) {
            config.style.camera.isVisible = true;
            config.layoutInputs.includeBubble = true;
        }
        if (c.keystrokes) {
            config.keystrokes = std::make_shared<recorder::KeystrokeCaptionTimeline>(
                std::vector<recorder::RecordingKeystrokeEvent>{{0.3, {"Ctrl"}, "K"}});
        }
        StudioFrameCompositor reusing(config);
        StudioFrameCompositor fresh(config);
        QImage reused = canvasImage();
        StudioCanvasMemo memo;
        // Past the caption's end too.
        for (int i = 0; i < 20; ++i) {
            const double t = 0.15 * i;
            const QImage* camera = c.camera && i < 10 ? &cameraPicture : nullptr;
            ASSERT_TRUE(reusing.render(screen, camera, false, reused, t, t, &memo));
            EXPECT_EQ(memo.holdsBackdrop, c.holds && !camera);
            QImage expected = canvasImage();
            ASSERT_TRUE(fresh.render(screen, camera, false, expected, t, t));
            ASSERT_EQ(reused, expected) << "at " << t;
        }
        // Another backdrop in the same destination: all of it is drawn again.
        auto other = config;
        other.style.background = StoredColor{"", "", 0.7, 0.2, 0.3, 1};
        StudioFrameCompositor otherReusing(other);
        StudioFrameCompositor otherFresh(other);
        ASSERT_TRUE(otherReusing.render(screen, nullptr, false, reused, 0.5, 0.5, &memo));
        QImage expected = canvasImage();
        ASSERT_TRUE(otherFresh.render(screen, nullptr, false, expected, 0.5, 0.5));
        EXPECT_EQ(reused, expected);
    }
}

// A tilted zoom covers the whole frame: the backdrop shows at no edge of the canvas, whatever
// the recording's shape (a card filling the frame reaches past the canvas on one axis).
TEST(StudioFrameCompositorTest, ATiltedZoomLeavesNoBackdropAtTheEdges) {
    const QColor backdrop(230, 20, 150);
    const auto isBackdrop = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - backdrop.red()) < 40 && std::abs(qGreen(pixel) - backdrop.green()) < 40 &&
               std::abs(qBlue(pixel) - backdrop.blue()) < 40;
    };
    struct Case {
        QSize recording;
        zoom::TiltPreset tilt;
    } cases[] = {{{960, 540}, zoom::TiltPreset::left},   {{960, 527}, zoom::TiltPreset::left},
                 {{960, 480}, zoom::TiltPreset::left},   {{960, 480}, zoom::TiltPreset::right},
                 {{960, 600}, zoom::TiltPreset::back},   {{960, 600}, zoom::TiltPreset::forward},
                 {{720, 540}, zoom::TiltPreset::hero}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.recording.width() << "x" << c.recording.height() << " tilt "
                                          << static_cast<int>(c.tilt));
        auto config = configuration();
        config.style.background = StoredColor{"", "", backdrop.redF(), backdrop.greenF(), backdrop.blueF(), 1};
        config.style.shadow = 0;
        config.layoutInputs.contentAspect = double(c.recording.width()) / c.recording.height();
        config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{2, {0.4, 0.5}},
                                                        zoom::ViewportFrame{2, {0.4, 0.5}}, 1, 1,
                                                        zoom::CardAngle::zoomAngle(c.tilt));
        StudioFrameCompositor compositor(config);
        QImage frame = canvasImage();
        ASSERT_TRUE(compositor.render(render_fixtures::uiScreen(c.recording), nullptr, false, frame, 0.5, 0.5));
        int shown = 0;
        for (int x = 0; x < frame.width(); ++x) {
            shown += isBackdrop(frame.pixel(x, 0)) + isBackdrop(frame.pixel(x, frame.height() - 1));
        }
        for (int y = 0; y < frame.height(); ++y) {
            shown += isBackdrop(frame.pixel(0, y)) + isBackdrop(frame.pixel(frame.width() - 1, y));
        }
        EXPECT_EQ(shown, 0);
    }
}

// Reference pictures: composed frames from generated inputs, compared within 3 per channel.
class StudioFrameReferenceTest : public ::testing::Test {
protected:
    QImage screen = render_fixtures::uiScreen({960, 540});
};

TEST_F(StudioFrameReferenceTest, FlatCardWithPointerRippleAndKeystrokes) {
    auto config = configuration();
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.3, 0.35}, {2, 0.55, 0.55}};
    capture.presses = {{0.95, 0.44, 0.46, 0, recorder::PointerPressEvent::PressPhase::down},
                       {1.05, 0.44, 0.46, 0, recorder::PointerPressEvent::PressPhase::up}};
    config.pointer = std::make_shared<recorder::PointerTimeline>(recorder::PointerTimeline::make(
        capture, 2, QSizeF(960, 540), CursorSmoothing::off, std::nullopt, std::nullopt));
    config.style.cursorStyle = CursorStyle::ring;
    config.keystrokes = std::make_shared<recorder::KeystrokeCaptionTimeline>(
        std::vector<recorder::RecordingKeystrokeEvent>{{0.6, {"Ctrl", "Shift"}, "P"}});
    StudioFrameCompositor compositor(config);
    QImage frame = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, false, frame, 1.0, 1.0));
    render_fixtures::expectMatchesReference(frame, "frame-flat-card-pointer", 8);
}

TEST_F(StudioFrameReferenceTest, MotionBlurredPanAndCrossfade) {
    auto config = configuration();
    config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{1.5, {0.3, 0.3}},
                                                    zoom::ViewportFrame{1.5, {0.7, 0.7}}, 0.5);
    StudioFrameCompositor compositor(config);
    QImage frame = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, false, frame, 0.25, 0.25));
    render_fixtures::expectMatchesReference(frame, "frame-motion-blur-pan");

    QImage held(960, 540, QImage::Format_ARGB32_Premultiplied);
    held.fill(QColor(230, 120, 40));
    const auto mixed = StudioTransitionBlender().blend(held, screen, 0.5);
    ASSERT_TRUE(mixed);
    StudioFrameCompositor flat(configuration());
    QImage crossfade = canvasImage();
    ASSERT_TRUE(flat.render(*mixed, nullptr, false, crossfade, 0, 0));
    render_fixtures::expectMatchesReference(crossfade, "frame-crossfade");
}

TEST_F(StudioFrameReferenceTest, CameraBubbleOverAnAnimatedBackdrop) {
    auto config = configuration();
    config.style.camera = RecordingCameraBubbleSettings{};
    config.style.camera.layout = RecordingCameraLayout::bubble;
    config.style.camera.mirrored = true;
    config.style.motionBackground = StudioMotionBackground{StudioMotionStyle::waves, StudioMotionPalette::ocean, 1};
    config.layoutInputs.includeBubble = true;
    StudioFrameCompositor compositor(config);
    const QImage camera = render_fixtures::cameraFrame({640, 360});
    QImage frame = canvasImage();
    ASSERT_TRUE(compositor.render(screen, &camera, false, frame, 2, 2));
    render_fixtures::expectMatchesReference(frame, "frame-camera-bubble-waves", 6);
}

TEST_F(StudioFrameReferenceTest, TiltedCardWithItsOwnShadow) {
    auto config = configuration();
    config.style.background = StoredColor{"", "", 0.93, 0.93, 0.95, 1};
    zoom::CardAngle angle = zoom::CardAngle::zoomAngle(zoom::TiltPreset::isoLeft);
    angle.fillsCanvas = false;  // the whole card, with its shadow, in view
    config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{}, zoom::ViewportFrame{}, 1, 0, angle);
    StudioFrameCompositor compositor(config);
    ASSERT_TRUE(compositor.hasAngles());
    QImage frame = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, true, frame, 0.5, 0.5));
    QImage again = canvasImage();
    ASSERT_TRUE(compositor.render(screen, nullptr, true, again, 0.5, 0.5));
    EXPECT_EQ(compositor.reusedScreenFrameCount(), 0);  // a card that tilts never uses the copy
    EXPECT_EQ(frame, again);
    render_fixtures::expectMatchesReference(frame, "frame-tilted-card", 6);
}

TEST_F(StudioFrameReferenceTest, FullHdFrame) {
    auto config = configuration({1920, 1080});
    config.style.screenGrade = {0.2, 0.1, 0.2, 0.3};
    StudioFrameCompositor compositor(config);
    const QImage big = render_fixtures::uiScreen({1920, 1080});
    QImage frame = canvasImage({1920, 1080});
    ASSERT_TRUE(compositor.render(big, nullptr, false, frame, 0, 0));
    render_fixtures::expectMatchesReference(frame, "frame-1080p-graded");
}

}  // namespace
