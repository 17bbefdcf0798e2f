#include "studio/export/MovieExportSettings.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace studio {
namespace {

VideoCompressionSettings settings(VideoCompressionResolution resolution, VideoCompressionCodec codec,
                                  VideoCompressionQuality quality = VideoCompressionQuality::high,
                                  std::optional<VideoExportFrameRate> rate = std::nullopt)
{
    VideoCompressionSettings s;
    s.resolution = resolution;
    s.codec = codec;
    s.quality = quality;
    s.frameRate = rate;
    return s;
}

TEST(MovieExportSettingsTest, OutputSizeFollowsResolutionAndCodecLimits)
{
    using R = VideoCompressionResolution;
    using C = VideoCompressionCodec;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        R resolution;
        C codec;
        QSizeF canvas;
        QSize output;
        QSize encoded;
    };
    const Case cases[] = {
        {"1080p keeps the aspect, odd width rounded down to even", R::p1080, C::h264, {3456, 2234}, {1671, 1080}, {1670, 1080}},
        {"5K within H.264's longest side", R::original, C::h264, {5120, 2880}, {4096, 2304}, {4096, 2304}},
        {"5K fits HEVC", R::original, C::hevc, {5120, 2880}, {5120, 2880}, {5120, 2880}},
        {"720p", R::p720, C::h264, {1280, 801}, {1151, 720}, {1150, 720}},
        {"zero canvas", R::original, C::h264, {0, 0}, {1920, 1080}, {1920, 1080}},
        {"NaN canvas", R::original, C::h264, {nan, 100}, {1920, 1080}, {1920, 1080}},
        {"tiny canvas stays at least 2", R::original, C::h264, {3, 1}, {3, 2}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = settings(c.resolution, c.codec);
        EXPECT_EQ(MovieExportSettings::outputSize(s, c.canvas), c.output);
        EXPECT_EQ(MovieExportSettings::encodedSize(s, c.canvas), c.encoded);
    }
}

TEST(MovieExportSettingsTest, HugeH264CanvasStaysWithinThePixelLimit)
{
    const QSize size = MovieExportSettings::encodedSize(
        settings(VideoCompressionResolution::original, VideoCompressionCodec::h264), {8000, 8000});
    EXPECT_LE(std::max(size.width(), size.height()), 4096);
    EXPECT_LE(std::int64_t(size.width()) * size.height(), 9'437'184);
    EXPECT_EQ(size.width() % 2, 0);
    EXPECT_EQ(size.height() % 2, 0);
}

TEST(MovieExportSettingsTest, VideoBitRates)
{
    using R = VideoCompressionResolution;
    using C = VideoCompressionCodec;
    using Q = VideoCompressionQuality;
    struct Case {
        const char* name;
        VideoCompressionSettings settings;
        QSize size;
        std::int64_t rate;
    };
    const Case cases[] = {
        {"1080p high H.264 at 60", settings(R::p1080, C::h264), {1670, 1080}, 9'736'833},
        {"4K high H.264", settings(R::original, C::h264), {4096, 2304}, 50'947'156},
        {"5K high HEVC", settings(R::original, C::hevc), {5120, 2880}, 55'723'452},
        {"480p gets the floor", settings(R::p480, C::h264), {852, 480}, 2'500'000},
        {"30 fps divides by 2^0.75", settings(R::p1080, C::h264, Q::high, VideoExportFrameRate::fps30),
         {1670, 1080}, std::int64_t(1670.0 * 1080 * 30 * 0.107)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MovieExportSettings::videoBitRate(c.settings, c.size), c.rate);
    }
    EXPECT_EQ(MovieExportSettings::audioBitRate(Q::high), 256000);
    EXPECT_EQ(MovieExportSettings::audioBitRate(Q::medium), 192000);
    EXPECT_EQ(MovieExportSettings::audioBitRate(Q::low), 128000);
}

TEST(MovieExportSettingsTest, FileSizeEstimate)
{
    auto withSound = settings(VideoCompressionResolution::original, VideoCompressionCodec::h264,
                              VideoCompressionQuality::high, VideoExportFrameRate::fps60);
    EXPECT_EQ(estimatedMovieByteCount(withSound, {1920, 1080}, 60), 86'737'105);

    auto small = settings(VideoCompressionResolution::original, VideoCompressionCodec::hevc,
                          VideoCompressionQuality::low, VideoExportFrameRate::fps30);
    small.removeAudio = true;
    EXPECT_EQ(estimatedMovieByteCount(small, {1920, 1080}, 10), 3'156'250);

    // The codec's speed, container and motion blur leave the estimate alone.
    auto other = withSound;
    other.speed = VideoCompressionSpeed::slow;
    other.container = VideoExportContainer::mp4;
    other.motionBlurEnabled = false;
    EXPECT_EQ(estimatedMovieByteCount(other, {1920, 1080}, 60), 86'737'105);

    EXPECT_FALSE(estimatedMovieByteCount(withSound, {1920, 1080}, 0));
    EXPECT_FALSE(estimatedMovieByteCount(withSound, {0, 1080}, 10));
    EXPECT_FALSE(estimatedMovieByteCount(withSound, {1920, 1080}, std::nan("")));
    EXPECT_EQ(estimatedMovieByteCount(withSound, {3, 3}, 1),
              std::int64_t(1.0 * (2'500'000 + 256'000) * 0.125 * 1.01));
}

}  // namespace
}  // namespace studio
