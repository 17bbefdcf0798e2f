#include <gtest/gtest.h>

#include <QPainter>

#include "annotation/editor/look/LayerCache.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "motion/MotionFrameRenderer.h"
#include "MotionTestPictures.h"
#include "support/GoldenImage.h"
#include "support/GuiApplication.h"

namespace motion {
namespace {

using annotation::AnnotationBackgroundSettings;
using annotation::AnnotationBackgroundStyle;
using test_support::ensureGuiApplication;
using test_pictures::gradientFilmLook;
using test_pictures::interfacePicture;

// A picture filmed at half its size: levels of 240, 360 and 480 pixels wide.
struct FilmFixture {
    QImage picture = interfacePicture(480, 270);
    AnnotationBackgroundSettings look = gradientFilmLook();
    std::vector<MotionImageLevel> levels = makeMotionImageLevels(picture, 0.5);
    MotionLayout base = MotionLayout::make(backgroundSettings(MotionShape::look, look),
                                           QSizeF(levels[0].image.size()));
};

TEST(MotionFrameRenderer, ImageLevels) {
    const QImage picture = interfacePicture(400, 200);
    const auto levels = makeMotionImageLevels(picture, 0.5);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].image.size(), QSize(200, 100));
    EXPECT_EQ(levels[1].image.size(), QSize(300, 150));
    EXPECT_EQ(levels[2].image.cacheKey(), picture.cacheKey());  // full size: the picture itself
    EXPECT_EQ(downscaledImage(picture, 0.0001)->size(), QSize(1, 1));
    EXPECT_EQ(downscaledImage(picture, 0.4975)->size(), QSize(199, 100));  // 99.5 rounds up
    EXPECT_FALSE(downscaledImage(QImage(), 0.5));
}

TEST(MotionFrameRenderer, FrameJobs) {
    const FilmFixture film;
    MotionPlan plan = MotionPlan::standard();
    plan.drifts = false;
    plan.shots[1].title = "Quarterly numbers";

    // Mid-hold: one sample even with motion blur; mid-move: four, in time order.
    const MotionFrameJob still =
        makeMotionFrameJob(plan, film.look, film.levels, film.base, true, int(3.8 * 60));
    ASSERT_EQ(still.samples.size(), 1u);
    EXPECT_EQ(still.overlay, overlay(plan, 3.8));
    EXPECT_EQ(still.overlay.title, "Quarterly numbers");
    const MotionFrameJob moving =
        makeMotionFrameJob(plan, film.look, film.levels, film.base, true, int(2.6 * 60));
    ASSERT_EQ(moving.samples.size(), 4u);
    EXPECT_NE(moving.samples[0].camera, moving.samples[3].camera);
    EXPECT_EQ(makeMotionFrameJob(plan, film.look, film.levels, film.base, false, int(2.6 * 60))
                  .samples.size(),
              1u);

    // The level follows the zoom: the second shot (1.8 × 0.9 = 1.62) wants 2.0, the first (hero,
    // 0.95) 1.5.
    ASSERT_EQ(film.levels[1].image.width(), 360);
    EXPECT_EQ(still.image.cacheKey(), film.levels[2].image.cacheKey());
    const MotionFrameJob first =
        makeMotionFrameJob(plan, film.look, film.levels, film.base, false, int(1.5 * 60));
    EXPECT_EQ(first.image.cacheKey(), film.levels[1].image.cacheKey());

    // A look without backdrop is filmed on the default one, in the plan's shape.
    plan.shape = MotionShape::square;
    const MotionFrameJob bare =
        makeMotionFrameJob(plan, AnnotationBackgroundSettings{}, film.levels, film.base, false, 0);
    EXPECT_EQ(bare.samples[0].style, annotation::defaultBackdrop());
    EXPECT_EQ(bare.samples[0].aspectRatio, annotation::AnnotationBackgroundAspectRatio::square);

    // Without shots: the flat camera of the adapted look.
    plan.shots.clear();
    const MotionFrameJob empty =
        makeMotionFrameJob(plan, film.look, film.levels, film.base, true, 0);
    ASSERT_EQ(empty.samples.size(), 1u);
    EXPECT_EQ(empty.samples[0].camera, annotation::AnnotationCameraSettings{});
}

// Frames of the standard film kept as references: a tilted close-up with its caption rising,
// and the same frame averaged over four samples while the camera moves.
TEST(MotionFrameRenderer, ReferenceFrames) {
    ensureGuiApplication();
    const FilmFixture film;
    MotionPlan plan = MotionPlan::standard();
    plan.shots[1].title = "Quarterly numbers";
    annotation::AnnotationBackgroundRenderer::LayerCache cache;
    const struct {
        const char* name;
        double time;
        bool blur;
    } frames[] = {{"frame-closeup-caption", 3.3, false}, {"frame-moving-blurred", 2.6, true}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        const MotionFrameJob job =
            makeMotionFrameJob(plan, film.look, film.levels, film.base, f.blur, int(f.time * 60));
        const auto frame = renderMotionFrame(job, QSize(480, 270), &cache);
        ASSERT_TRUE(frame);
        EXPECT_EQ(qAlpha(frame->pixel(0, 0)), 255);
        EXPECT_TRUE(test_support::matchesGoldenImage(*frame, KC_MOTION_TEST_DATA, f.name, 8, 0.02));
    }
    EXPECT_FALSE(cache.keys().empty());  // the backdrop is drawn once for all frames
}

}  // namespace
}  // namespace motion
