#include "platform/linux/OpenCvImageAnalysis.h"

#include <cmath>
#include <fstream>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
