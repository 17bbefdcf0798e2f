// Decoded frames made by hand, through the converter the FFmpeg movie backend uses.
#include "platform/linux/FfmpegFrameConverter.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/linux/FfmpegHandles.h"

namespace {

using platform::FfmpegFrameConverter;
using platform::MovieError;

// An RGBA frame, the left half red and the right half blue.
platform::Frame redBlueFrame(int width, int height)
{
    platform::Frame frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_RGBA;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            const std::uint8_t pixel[4] = {std::uint8_t(left ? 255 : 0), 0,
                                           std::uint8_t(left ? 0 : 255), 255};
            std::copy(pixel, pixel + 4, row + 4 * x);
        }
    }
    return frame;
}

bool isRed(QColor c) { return c.red() > 200 && c.blue() < 60; }
bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60; }

TEST(FfmpegFrameConverterTest, ScalesThenTurnsUpright)
{
    const auto frame = redBlueFrame(64, 48);
    struct Case {
        const char* name;
        int maxPixelSize;
        int quarterTurns;
        QSize size;
        QPoint red;  // a point well inside the red half
        QPoint blue;
    };
    const Case cases[] = {
        {"stored size", 0, 0, {64, 48}, {8, 24}, {56, 24}},
        {"scaled down", 32, 0, {32, 24}, {4, 12}, {28, 12}},
        // Clockwise: the left side ends on top.
        {"a quarter turn", 32, 1, {24, 32}, {12, 4}, {12, 28}},
        {"half a turn", 0, 2, {64, 48}, {56, 24}, {8, 24}},
        {"a turn back", 0, -1, {48, 64}, {24, 56}, {24, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FfmpegFrameConverter converter(c.maxPixelSize, c.quarterTurns);
        const auto image = converter.convert(*frame);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), c.size);
        EXPECT_TRUE(isRed(image->pixelColor(c.red)));
        EXPECT_TRUE(isBlue(image->pixelColor(c.blue)));
    }
}

// A decoder's 4:2:0 frame of the given width, its top half light and its bottom half dark.
platform::Frame yuvFrame(int width, int height)
{
    platform::Frame frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int y = 0; y < height; ++y)
        std::fill_n(frame->data[0] + y * frame->linesize[0], width, std::uint8_t(y < height / 2 ? 220 : 30));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < height / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], width / 2, std::uint8_t(128));
    return frame;
}

// Widths that aren't a multiple of swscale's blocks (a 600-pixel recorded area, say) are
// written within the picture's own memory; the sanitizer run checks it.
TEST(FfmpegFrameConverterTest, WidthsOffTheScalersBlocksStayInThePicture)
{
    for (const int width : {600, 602, 330, 1366}) {
        SCOPED_TRACE(width);
        FfmpegFrameConverter converter(0, 0, platform::FramePixelLayout::bgra);
        for (int round = 0; round < 3; ++round) {  // recycled pictures too
            const auto image = converter.convert(*yuvFrame(width, 40));
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->size(), QSize(width, 40));
            EXPECT_GT(image->pixelColor(width - 1, 5).lightness(), 180);
            EXPECT_LT(image->pixelColor(width - 1, 35).lightness(), 60);
        }
    }
}

// Pictures are written again once let go, so a conversion that fails must not hand out the
// one converted before.
TEST(FfmpegFrameConverterTest, FailedConversionIsAnErrorNeverTheEarlierPicture)
{
    platform::installQuietFfmpegLog();
    const platform::QuietFfmpegLog quiet;  // swscale names the bad frame on stderr
    FfmpegFrameConverter converter(0, 0);
    const auto good = redBlueFrame(64, 48);
    ASSERT_TRUE(converter.convert(*good).has_value());  // let go at once: its memory is free

    // Same size and format, but no pixels behind it.
    platform::Frame hollow(av_frame_alloc());
    hollow->width = 64;
    hollow->height = 48;
    hollow->format = AV_PIX_FMT_RGBA;
    platform::Frame sizeless(av_frame_alloc());
    sizeless->format = AV_PIX_FMT_RGBA;
    platform::Frame unknownFormat = redBlueFrame(64, 48);
    unknownFormat->format = AV_PIX_FMT_NONE;

    for (const AVFrame* bad : {hollow.get(), sizeless.get(), unknownFormat.get()}) {
        const auto image = converter.convert(*bad);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error(), MovieError::Unreadable);
    }
    // And the converter still works afterwards.
    const auto again = converter.convert(*good);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(isRed(again->pixelColor(8, 24)));
}

}  // namespace
