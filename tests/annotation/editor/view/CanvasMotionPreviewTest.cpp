#include <algorithm>
#include <filesystem>
#include <memory>

#include <QPainter>
#include <gtest/gtest.h>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "support/QtTestApplication.h"

namespace annotation {
namespace {

// A page of coloured boxes over ruled lines and slanted strokes, a few picture pixels wide:
// they show where the picture lands and that no stroke is lost to the reduction.
QImage detailedPage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, width, height * 0.1), QColor(60, 90, 160));
    const QColor boxes[] = {QColor(230, 80, 70), QColor(70, 170, 90), QColor(240, 190, 40)};
    for (int i = 0; i < 3; ++i) {
        painter.fillRect(QRectF(width * (0.06 + 0.31 * i), height * 0.18, width * 0.26, height * 0.3),
                         boxes[i]);
    }
    painter.setPen(QPen(QColor(40, 40, 50), 4));
    for (int y = int(height * 0.56); y < height - 16; y += 40) painter.drawLine(24, y, width - 24, y);
    for (int x = 24; x < width - 120; x += 120) painter.drawLine(x, int(height * 0.56), x + 90, height - 24);
    return image;
}

// A window on a gradient, turned "Iso left" at `step` frames into a slow glide from `zoom`.
AnnotationBackgroundSettings glideLook(int step, double zoom) {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[12]);
    look.windowFrame = AnnotationWindowFrame::window;
    look.camera.rotationXDegrees = 40 - 0.2 * step;
    look.camera.rotationYDegrees = 28 - 0.1 * step;
    look.camera.rollDegrees = -12;
    look.camera.fieldOfViewDegrees = 22;
    look.camera.zoom = zoom + 0.002 * step;
    return look;
}

// The canvas over a picture twice the size of its view, as the Motion session drives it.
class CanvasMotionPreviewTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
        const auto path = root() / "in" / "page.png";
        std::filesystem::create_directories(path.parent_path());
        detailedPage(1440, 900).save(QString::fromStdString(path.string()));
        m_model->load(m_history->addScreenshot(path).value());
        m_canvas = std::make_unique<AnnotationCanvas>(
            *m_model, AnnotationCanvasServices{m_poster, &m_clock, &m_worker});
        m_canvas->resize(720, 450);
    }
    void TearDown() override {
        m_canvas.reset();
        m_poster.drain();
        EditorModelTest::TearDown();
    }

    // One tick: the session's look for the frame, then a repaint; the canvas frame of it.
    QImage tick(int step, double zoom = 0.72) {
        m_model->setMotionPreviewSettings(glideLook(step, zoom));
        QImage frame(m_canvas->size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            m_canvas->render(painter);
        }
        return frame.copy(m_canvas->pass().canvasFrame.toAlignedRect());
    }

    foundation::FakeClock m_clock;
    foundation::SerialQueue m_worker{"test.canvas.motion"};
    std::unique_ptr<AnnotationCanvas> m_canvas;
};

// The tilted preview as it was drawn from the full picture (the reference), seen at a quarter of
// its size: the reduction may move an edge by a fraction of a pixel, not more.
TEST_F(CanvasMotionPreviewTest, TheTiltedPreviewLooksAsItDidFromTheFullPicture) {
    const QImage frame = tick(0);
    ASSERT_TRUE(m_canvas->pass().tilted);
    const QImage reference(QString::fromStdString(
        (std::filesystem::path(KC_TEST_DATA_DIR) / "motion-preview-tilted.png").string()));
    ASSERT_EQ(frame.size(), reference.size());
    const auto afar = [](const QImage& image) {
        return image.scaled(image.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage seen = afar(frame);
    const QImage expected = afar(reference);
    int off = 0;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb a = seen.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))}) > 16;
        }
    }
    EXPECT_LE(off, seen.width() * seen.height() / 100) << "pixels off: " << off;
}

// A glide changes the camera, and with it the tilt's magnification, at every frame: the picture
// is reduced once and reused, and made again when the canvas changes size.
TEST_F(CanvasMotionPreviewTest, ThePreviewReusesItsReducedPictureAcrossTicks) {
    constexpr double kZoomedIn = 1.5;
    tick(0, kZoomedIn);
    const double magnification = m_canvas->pass().magnification;
    EXPECT_GT(magnification, 1.1);
    const QImage first = m_canvas->reducedPicture();
    ASSERT_FALSE(first.isNull());
    EXPECT_LT(first.width(), m_model->previewImage().width());
    for (int step = 1; step <= 12; ++step) {
        tick(step, kZoomedIn);
        EXPECT_EQ(m_canvas->reducedPicture().cacheKey(), first.cacheKey()) << step;
    }
    EXPECT_NE(m_canvas->pass().magnification, magnification);
    m_canvas->resize(640, 400);
    tick(13, kZoomedIn);
    EXPECT_LT(m_canvas->reducedPicture().width(), first.width());
}

}  // namespace
}  // namespace annotation
