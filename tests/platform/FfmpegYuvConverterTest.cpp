// The writer's 4:2:0 converter against swscale's, and its bands against one pass.
#include "platform/linux/FfmpegYuvConverter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "platform/linux/FfmpegHandles.h"

namespace {

using platform::FfmpegYuvConverter;

platform::Frame yuv420Frame(int width, int height)
{
    platform::Frame frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

// Gradients in each channel with a hard edge on an even column, rows `stride` bytes apart (wider than the picture).
std::vector<unsigned char> bgraPicture(int width, int height, int stride)
{
    std::vector<unsigned char> bytes(std::size_t(stride) * std::size_t(height), 0xee);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = bytes.data() + std::size_t(y) * std::size_t(stride) + 4 * std::size_t(x);
            p[0] = static_cast<unsigned char>((x * 255) / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>((y * 255) / std::max(1, height - 1));
            p[2] = x < width / 4 ? 255 : static_cast<unsigned char>(std::min(255, x * 2 + y));
            p[3] = 255;
        }
    }
    return bytes;
}

// swscale's answer with the same coefficients, a 4:2:0 frame in `frame`.
void swscaleReference(const std::vector<unsigned char>& bgra, int stride, AVFrame& frame, bool bt709)
{
    SwsContext* context = sws_getContext(frame.width, frame.height, AV_PIX_FMT_BGRA, frame.width, frame.height,
                                         AV_PIX_FMT_YUV420P, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast, &saturation);
    sws_setColorspaceDetails(context, inverse, sourceRange, sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601),
                             targetRange, brightness, contrast, saturation);
    const std::uint8_t* const source[4] = {bgra.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    sws_scale(context, source, strides, 0, frame.height, frame.data, frame.linesize);
    sws_freeContext(context);
}

int largestDifference(const AVFrame& a, const AVFrame& b, int plane)
{
    const int width = plane == 0 ? a.width : a.width / 2;
    const int height = plane == 0 ? a.height : a.height / 2;
    int largest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            largest = std::max(largest, std::abs(int(a.data[plane][y * a.linesize[plane] + x]) -
                                                 int(b.data[plane][y * b.linesize[plane] + x])));
    return largest;
}

TEST(FfmpegYuvConverterTest, MatchesSwscaleForBothMatrices)
{
    // Luma at swscale's rounding; chroma the mean of four pixels, where swscale's point
    // sampling keeps one of them: over gradients the two agree within a step or two.
    const int width = 96, height = 64, stride = width * 4 + 64;
    const auto picture = bgraPicture(width, height, stride);
    for (const bool bt709 : {false, true}) {
        SCOPED_TRACE(bt709 ? "BT.709" : "BT.601");
        auto ours = yuv420Frame(width, height);
        auto reference = yuv420Frame(width, height);
        FfmpegYuvConverter(bt709 ? FfmpegYuvConverter::Matrix::bt709 : FfmpegYuvConverter::Matrix::bt601, 1)
            .convert(picture.data(), stride, *ours);
        swscaleReference(picture, stride, *reference, bt709);
        EXPECT_LE(largestDifference(*ours, *reference, 0), 1);
        EXPECT_LE(largestDifference(*ours, *reference, 1), 3);
        EXPECT_LE(largestDifference(*ours, *reference, 2), 3);
    }
}

TEST(FfmpegYuvConverterTest, LimitedRangeEnds)
{
    // Black, white and pure red at the range's ends and the matrix's known values.
    struct Case {
        unsigned char b, g, r;
        int y, u, v;
    };
    const Case cases[] = {{0, 0, 0, 16, 128, 128}, {255, 255, 255, 235, 128, 128}, {0, 0, 255, 82, 90, 240}};
    for (const auto& c : cases) {
        std::vector<unsigned char> picture(4 * 4 * 2);
        for (std::size_t i = 0; i < picture.size(); i += 4) {
            picture[i] = c.b;
            picture[i + 1] = c.g;
            picture[i + 2] = c.r;
            picture[i + 3] = 255;
        }
        auto frame = yuv420Frame(4, 2);
        FfmpegYuvConverter(FfmpegYuvConverter::Matrix::bt601, 1).convert(picture.data(), 16, *frame);
        EXPECT_NEAR(frame->data[0][3], c.y, 1);
        EXPECT_NEAR(frame->data[1][1], c.u, 1);
        EXPECT_NEAR(frame->data[2][1], c.v, 1);
    }
}

TEST(FfmpegYuvConverterTest, APixelConvertsTheSameWhateverTheRowsWidth)
{
    // Wide rows go through in blocks of pixels, a row of two pixels one pixel at a time: every
    // 2×2 square of a noisy picture gives the same four luma and two chroma bytes both ways, in
    // rows of whole blocks and rows with a tail.
    for (const int width : {112, 90}) {
        SCOPED_TRACE(width);
        const int height = 4, stride = width * 4;
        std::vector<unsigned char> picture(std::size_t(stride) * height);
        unsigned seed = 12345;
        for (auto& byte : picture) byte = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 23);
        auto wide = yuv420Frame(width, height);
        FfmpegYuvConverter(FfmpegYuvConverter::Matrix::bt709, 1).convert(picture.data(), stride, *wide);
        for (int x = 0; x < width; x += 2) {
            auto narrow = yuv420Frame(2, height);
            FfmpegYuvConverter(FfmpegYuvConverter::Matrix::bt709, 1).convert(picture.data() + 4 * x, stride, *narrow);
            for (int y = 0; y < height; ++y) {
                for (int i = 0; i < 2; ++i)
                    ASSERT_EQ(wide->data[0][y * wide->linesize[0] + x + i], narrow->data[0][y * narrow->linesize[0] + i])
                        << x << "," << y;
            }
            for (int y = 0; y < height / 2; ++y) {
                for (int plane = 1; plane < 3; ++plane)
                    ASSERT_EQ(wide->data[plane][y * wide->linesize[plane] + x / 2], narrow->data[plane][y * narrow->linesize[plane]])
                        << "plane " << plane << " at " << x << "," << y;
            }
        }
    }
}

TEST(FfmpegYuvConverterTest, BandsGiveTheSameFrameAsOnePass)
{
    // Heights that split evenly, unevenly and into fewer row pairs than bands; the rows below
    // the frame in the picture are never read into it.
    for (const int height : {720, 722, 6, 2}) {
        SCOPED_TRACE(height);
        const int width = 64, stride = width * 4;
        const auto picture = bgraPicture(width, height + 1, stride);
        auto single = yuv420Frame(width, height);
        auto banded = yuv420Frame(width, height);
        FfmpegYuvConverter(FfmpegYuvConverter::Matrix::bt709, 1).convert(picture.data(), stride, *single);
        FfmpegYuvConverter fourBands(FfmpegYuvConverter::Matrix::bt709, 4);
        for (int pass = 0; pass < 3; ++pass) fourBands.convert(picture.data(), stride, *banded);
        for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(largestDifference(*single, *banded, plane), 0) << plane;
    }
}

TEST(FfmpegYuvConverterTest, AnAreaAloneIsWrittenAsTheWholeConversionHasIt)
{
    // A picture that differs from the one converted before only inside an area: converting
    // that area (widened to even sides, held to the frame) over the old frame gives the whole
    // conversion of the new picture, and nothing outside the widened area is written.
    const int width = 96, height = 740, stride = width * 4;
    const auto before = bgraPicture(width, height, stride);
    struct Case {
        const char* name;
        FfmpegYuvConverter::Area area;
        FfmpegYuvConverter::Area widened;
    } cases[] = {
        {"odd sides inside", {11, 5, 70, 601}, {10, 4, 70, 602}},
        {"reaching past the frame", {-8, 700, 120, 800}, {0, 700, 96, 740}},
        {"one pixel", {33, 33, 34, 34}, {32, 32, 34, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto after = before;
        for (int y = std::max(0, c.area.top); y < std::min(height, c.area.bottom); ++y) {
            for (int x = std::max(0, c.area.left); x < std::min(width, c.area.right); ++x) {
                unsigned char* p = after.data() + std::size_t(y) * stride + 4 * std::size_t(x);
                p[0] = static_cast<unsigned char>(255 - p[0]);
                p[1] = static_cast<unsigned char>(x * y);
            }
        }
        FfmpegYuvConverter bands(FfmpegYuvConverter::Matrix::bt709, 4);
        auto whole = yuv420Frame(width, height);
        bands.convert(after.data(), stride, *whole);
        auto updated = yuv420Frame(width, height);
        bands.convert(before.data(), stride, *updated);
        bands.convert(after.data(), stride, *updated, c.area);
        for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(largestDifference(*whole, *updated, plane), 0) << plane;

        auto marked = yuv420Frame(width, height);
        for (int plane = 0; plane < 3; ++plane)
            std::fill_n(marked->data[plane], std::size_t(marked->linesize[plane]) * (plane ? height / 2 : height), 7);
        bands.convert(after.data(), stride, *marked, c.area);
        int writtenOutside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= c.widened.left && x < c.widened.right && y >= c.widened.top &&
                                    y < c.widened.bottom;
                writtenOutside += !inside && marked->data[0][y * marked->linesize[0] + x] != 7;
            }
        }
        EXPECT_EQ(writtenOutside, 0);
    }
}

}  // namespace
