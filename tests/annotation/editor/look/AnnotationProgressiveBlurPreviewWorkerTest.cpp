#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <string>
#include <vector>

#include "../../engine/GuiApplication.h"
#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/BackdropDrawing.h"
#include "annotation/engine/ShapeProps.h"

namespace annotation {
namespace {

AnnoShape filledBox(double x, double y, double w, double h) {
    return AnnoShape{.id = {"box"},
                     .x = x,
                     .y = y,
                     .opacity = 1,
                     .kind = GeoProps{.w = w,
                                      .h = h,
                                      .swatch = {"blue", "Blue", 0, 0, 1, 1},
                                      .strokeWidth = 2,
                                      .fill = AnnoFillStyle::solid}};
}

AnnotationBackgroundSettings solidLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({.id = "g", .title = "G", .green = 0.5});
    look.shadow = 0;
    return look;
}

// The settle renders the reduced working copy but measures marks in the picture's own pixels:
// a mark of a 4000 × 3000 picture lands where it lies on the picture, not 4000/2880 times off.
TEST(AnnotationProgressiveBlurPreviewWorkerTest, MarksOfALargePictureLandWhereTheyLie) {
    ensureGuiApplication();
    QImage workingCopy(2880, 2160, QImage::Format_ARGB32_Premultiplied);
    workingCopy.fill(Qt::white);
    const QSizeF markSpace(4000, 3000);
    const auto settled = AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
        workingCopy, markSpace, {filledBox(2000, 1500, 1000, 750)}, {}, solidLook(), 1000, {});
    ASSERT_TRUE(settled);

    const auto metrics = solidLook().metrics(QSizeF(1000, 750));
    EXPECT_EQ(settled->width(), int(std::ceil(metrics.canvasSize.width())));
    const QPointF origin = metrics.imageRect.topLeft();
    const auto colourAt = [&](QPointF pictureFraction) {
        const QPointF p = origin + QPointF(pictureFraction.x() * 1000, pictureFraction.y() * 750);
        return QColor(settled->pixel(p.toPoint()));
    };
    EXPECT_EQ(colourAt({0.625, 0.625}), QColor(0, 0, 255));  // the box's middle
    EXPECT_EQ(colourAt({0.45, 0.45}), QColor(Qt::white));    // before its corner
    EXPECT_EQ(colourAt({0.25, 0.25}), QColor(Qt::white));
}

TEST(AnnotationProgressiveBlurPreviewWorkerTest, RendersAtMostThePictureWidthAndStopsWhenCancelled) {
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    AnnotationProgressiveBlurSettings blur;
    blur.isEnabled = true;
    const auto preview =
        AnnotationProgressiveBlurPreviewWorker::renderPreview(picture, blur, 200, {});
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(200, 150));
    EXPECT_EQ(AnnotationProgressiveBlurPreviewWorker::renderPreview(picture, blur, 900, {})->size(),
              picture.size());  // never enlarged

    foundation::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_FALSE(AnnotationProgressiveBlurPreviewWorker::renderPreview(picture, blur, 200, cancelled));
    EXPECT_FALSE(AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
        picture, picture.size(), {}, {}, solidLook(), 200, cancelled));
}

// Each settle render is one "settleRender" interval of the worker's signposter, opened and
// closed around the render (also when it fails); closing it twice says so.
TEST(AnnotationProgressiveBlurPreviewWorkerTest, SettleRenderIsOneSignpostInterval) {
    ensureGuiApplication();
    std::vector<std::string> lines;
    foundation::log::setSinkForTesting([&](foundation::log::Channel channel, std::string_view line) {
        if (channel == foundation::log::Channel::Signpost) lines.emplace_back(line);
    });
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    EXPECT_TRUE(AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
        picture, picture.size(), {}, {}, solidLook(), 40, {}));
    foundation::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_FALSE(AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
        picture, picture.size(), {}, {}, solidLook(), 40, cancelled));  // before the interval
    auto& worker = AnnotationProgressiveBlurPreviewWorker::shared();
    const auto id = worker.signposter().beginInterval("settleRender");
    worker.endSettleInterval(id);
    worker.endSettleInterval(id);
    foundation::log::setSinkForTesting({});

    ASSERT_EQ(lines.size(), 5u);
    const std::string prefix = "[com.quorvian.kestrelcapture:SceneBlurPreview] ";
    EXPECT_EQ(lines[0].rfind(prefix + "begin settleRender #", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(prefix + "end settleRender #", 0), 0u) << lines[1];
    EXPECT_EQ(lines[0].substr(lines[0].find('#')), lines[1].substr(lines[1].find('#')));
    EXPECT_EQ(lines[3].find("[Error]"), std::string::npos);
    EXPECT_TRUE(lines[4].ends_with(" [Error] Interval already ended")) << lines[4];
}

TEST(LookPreviewNumbersTest, BlurOnlyWallpapersAndGrainTiles) {
    const auto wallpaper = AnnotationBackgroundStyle::customWallpaper({"/nowhere/wallpaper.jpg"});
    const auto solid = solidLook().style;
    EXPECT_DOUBLE_EQ(backdropBlurRadius(wallpaper, 1, {1000, 600}), 21);
    EXPECT_DOUBLE_EQ(backdropBlurRadius(wallpaper, 3, {1000, 600}), 21);
    EXPECT_EQ(backdropBlurRadius(solid, 1, {1000, 600}), 0);
    EXPECT_DOUBLE_EQ(grainOpacity(2), 0.55);
    EXPECT_DOUBLE_EQ(grainOpacity(0.5), 0.275);
    EXPECT_EQ(grainOpacity(-1), 0);
    EXPECT_EQ(grainOpacity(std::nan("")), 0);
    EXPECT_EQ(grainTileSide({200, 200}), 64);
    EXPECT_EQ(grainTileSide({1000, 800}), 200);
}

}  // namespace
}  // namespace annotation
