#include <memory>

#include <QPainter>
#include <gtest/gtest.h>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "support/GoldenImage.h"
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

// A window on a gradient, turned "Iso left" at `step` frames into a slow glide.
AnnotationBackgroundSettings glideLook(int step) {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[12]);
    look.windowFrame = AnnotationWindowFrame::window;
    look.camera.rotationXDegrees = 40 - 0.2 * step;
    look.camera.rotationYDegrees = 28 - 0.1 * step;
    look.camera.rollDegrees = -12;
    look.camera.fieldOfViewDegrees = 22;
    look.camera.zoom = 0.84 + 0.004 * step;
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
    QImage tick(int step) {
        m_model->setMotionPreviewSettings(glideLook(step));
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

}  // namespace

// The tilted preview as it was drawn from the full picture, within the blur of a reduction.
TEST_F(CanvasMotionPreviewTest, TheTiltedPreviewLooksAsItDidFromTheFullPicture) {
    const QImage frame = tick(0);
    ASSERT_TRUE(m_canvas->pass().tilted);
    EXPECT_TRUE(test_support::matchesGoldenImage(frame, KC_TEST_DATA_DIR, "motion-preview-tilted", 24,
                                                 0.02));
}

}  // namespace annotation
