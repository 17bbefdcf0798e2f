#include "platform/linux/OpenCvImageAnalysis.h"

#include <cmath>
#include <fstream>
#include <vector>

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

}  // namespace
}  // namespace platform
