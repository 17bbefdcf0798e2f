#include "platform/linux/OpenCvImageAnalysis.h"

#include <cmath>
#include <fstream>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

std::vector<float> readFloats(const char* path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<float> values(static_cast<size_t>(file.tellg()) / sizeof(float));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    return values;
}

// The build converts the model and, from the same file, runs the original graph in NumPy on a
// fixed input: the converted network must give the same answer.
TEST(OpenCvImageAnalysisTest, ConvertedNetworkMatchesTheOriginalGraph) {
    const auto input = readFloats(KC_SELFIE_MODEL_DIR "/reference-input.f32");
    const auto expected = readFloats(KC_SELFIE_MODEL_DIR "/reference-output.f32");
    ASSERT_EQ(input.size(), 3u * 256 * 144);
    ASSERT_EQ(expected.size(), 256u * 144);

    OpenCvImageAnalysis analysis;
    const auto output = analysis.runNetwork(input);
    ASSERT_TRUE(output);
    ASSERT_EQ(output->size(), expected.size());
    double largest = 0;
    for (size_t i = 0; i < expected.size(); ++i) largest = std::max(largest, double(std::abs((*output)[i] - expected[i])));
    EXPECT_LE(largest, 1e-4);
}

TEST(OpenCvImageAnalysisTest, MaskIsTheNetworksSizeForAnyPicture) {
    OpenCvImageAnalysis analysis;
    for (const QSize size : {QSize(1280, 720), QSize(3, 5)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const auto mask = analysis.personMask(picture, PersonSegmentationQuality::balanced);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->size(), QSize(256, 144));
        EXPECT_EQ(mask->format(), QImage::Format_Grayscale8);
    }
    EXPECT_FALSE(analysis.personMask(QImage(), PersonSegmentationQuality::accurate));
}

TEST(OpenCvImageAnalysisTest, UnreadableNetworkGivesNoMask) {
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (const std::vector<unsigned char>& onnx : {std::vector<unsigned char>{}, std::vector<unsigned char>{8, 1, 0}}) {
        OpenCvImageAnalysis analysis{std::span<const unsigned char>(onnx)};
        EXPECT_FALSE(analysis.personMask(picture, PersonSegmentationQuality::balanced));
        EXPECT_FALSE(analysis.personMask(picture, PersonSegmentationQuality::balanced));  // and stays so
    }
}

// A plain light page with one red block: the block is what draws the eye.
TEST(OpenCvImageAnalysisTest, SaliencyFindsTheOddPart) {
    QImage page(640, 400, QImage::Format_RGB32);
    page.fill(QColor(235, 235, 235));
    for (int y = 240; y < 300; ++y)
        for (int x = 420; x < 520; ++x) page.setPixel(x, y, qRgb(200, 30, 30));
    OpenCvImageAnalysis analysis;
    const PictureSaliency found = analysis.saliency(page);
    ASSERT_FALSE(found.objects.empty());
    ASSERT_EQ(found.attention.size(), 1u);
    const QPointF block(470.0 / 640, 270.0 / 400);
    EXPECT_TRUE(found.attention[0].box.adjusted(-0.05, -0.05, 0.05, 0.05).contains(block));
    // The residual marks the block's row, on the flat page nothing else.
    for (const SalientRegion& object : found.objects) {
        EXPECT_GT(object.confidence, 0);
        EXPECT_LE(object.confidence, 1);
        EXPECT_NEAR(object.box.center().y(), block.y(), 0.15);
    }
    EXPECT_TRUE(analysis.saliency(QImage()).objects.empty());
}

// Windows framed all round are found, the desktop's taskbar, a window's title bar and the
// columns of a listing are not, and a window cut off by the picture's edge is framed by that
// edge.
TEST(OpenCvImageAnalysisTest, SaliencyFramesTheWindows) {
    QImage desktop(1280, 800, QImage::Format_RGB32);
    desktop.fill(QColor(60, 100, 160));
    QPainter p(&desktop);
    const auto window = [&](QRect r, QColor body) {
        p.fillRect(r, body);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 24), QColor(210, 210, 215));  // title bar
        p.setPen(QColor(40, 40, 40));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    window(QRect(60, 80, 500, 360), QColor(16, 16, 16));      // a terminal
    window(QRect(820, 420, 260, 150), QColor(236, 236, 236));  // a dialog
    window(QRect(700, 30, 700, 100), QColor(30, 30, 32));      // past the right edge
    p.fillRect(QRect(0, 770, 1280, 30), QColor(32, 34, 37));   // the taskbar
    // Columns of a listing in the terminal: marks one above the other in every row.
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 30; ++column)
            if (column % 11 != 10) p.fillRect(QRect(80 + 14 * column, 120 + 22 * row, 8, 12), QColor(220, 220, 220));
    p.end();

    const std::vector<SalientRegion> frames = OpenCvImageAnalysis().saliency(desktop).frames;
    const auto found = [&](QRectF wanted) {
        return std::ranges::any_of(frames, [&](const SalientRegion& f) {
            return std::abs(f.box.left() - wanted.left()) < 0.01 && std::abs(f.box.top() - wanted.top()) < 0.01 &&
                   std::abs(f.box.right() - wanted.right()) < 0.01 && std::abs(f.box.bottom() - wanted.bottom()) < 0.01;
        });
    };
    EXPECT_TRUE(found(QRectF(60 / 1280.0, 80 / 800.0, 500 / 1280.0, 360 / 800.0))) << "the terminal";
    EXPECT_TRUE(found(QRectF(820 / 1280.0, 420 / 800.0, 260 / 1280.0, 150 / 800.0))) << "the dialog";
    // Below its title bar, which is too thin to count.
    EXPECT_TRUE(found(QRectF(700 / 1280.0, 54 / 800.0, 580 / 1280.0, 76 / 800.0))) << "the cut-off window";
    for (const SalientRegion& frame : frames) {
        EXPECT_GE(frame.box.height(), 0.05) << "a bar";
        EXPECT_GE(frame.box.width(), 0.05) << "a column";
    }
}

}  // namespace
}  // namespace platform
