#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "cloud/CloudSidecarImages.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "support/TempStorage.h"

namespace {

using cloud::StoryboardMeta;

TEST(StoryboardPlan, GridsTileHeightsAndSampleTimes) {
    struct Case {
        double duration;
        int width, height;
        StoryboardMeta meta;
        int rows;
        int frameMaxPixelSize;
        double firstSample, lastSample;
    };
    const Case cases[] = {
        {2, 1920, 1080, {160, 90, 2, 1, 2}, 1, 320, 0.5, 1.5},
        {100, 1920, 1080, {160, 90, 10, 1, 100}, 10, 320, 0.5, 99.5},
        // The last sample is held inside the movie, 0.05 s before its end.
        {100.5, 1920, 1080, {160, 90, 8, 2, 51}, 7, 320, 0.5, 100.45},
        {3, 1920, 1200, {160, 100, 2, 1, 3}, 2, 320, 0.5, 2.5},
        // 160 × 91 / 160 = 91, odd: raised to 92.
        {10, 160, 91, {160, 92, 4, 1, 10}, 3, 320, 0.5, 9.5},
        // Portrait: tall tiles, frames decoded at twice their height.
        {4, 1080, 1920, {160, 284, 2, 1, 4}, 2, 568, 0.5, 3.5},
        {600, 1920, 1080, {160, 90, 10, 6, 100}, 10, 320, 0.5, 594.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s, " << c.width << "x" << c.height);
        const auto plan = cloud::planStoryboard(c.duration, c.width, c.height);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->meta, c.meta);
        EXPECT_EQ(plan->rows, c.rows);
        EXPECT_EQ(plan->frameMaxPixelSize, c.frameMaxPixelSize);
        ASSERT_EQ(plan->sampleTimes.size(), std::size_t(c.meta.count));
        EXPECT_DOUBLE_EQ(plan->sampleTimes.front(), c.firstSample);
        EXPECT_NEAR(plan->sampleTimes.back(), c.lastSample, 1e-9);
        for (std::size_t i = 1; i + 1 < plan->sampleTimes.size(); ++i)
            EXPECT_NEAR(plan->sampleTimes[i], double(i) * c.meta.interval + 0.5, 1e-9);
    }
}

TEST(StoryboardPlan, NoneForShortEndlessOrSizelessMovies) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(cloud::planStoryboard(1.5, 1920, 1080));
    EXPECT_FALSE(cloud::planStoryboard(inf, 1920, 1080));
    EXPECT_FALSE(cloud::planStoryboard(std::nan(""), 1920, 1080));
    EXPECT_FALSE(cloud::planStoryboard(10, 0, 1080));
    EXPECT_FALSE(cloud::planStoryboard(10, 1920, 0));
}

TEST(StoryboardPlan, MetaIsCompactJsonInFieldOrder) {
    EXPECT_EQ((StoryboardMeta{160, 90, 8, 2, 51}.encoded()),
              R"({"tileWidth":160,"tileHeight":90,"columns":8,"interval":2,"count":51})");
}

TEST(PosterTime, HalfASecondOrTheMiddleOfAShorterMovie) {
    EXPECT_DOUBLE_EQ(cloud::posterTime(1.5).value(), 0.5);
    EXPECT_DOUBLE_EQ(cloud::posterTime(0.6).value(), 0.3);
    EXPECT_DOUBLE_EQ(cloud::posterTime(120).value(), 0.5);
    EXPECT_FALSE(cloud::posterTime(0));
    EXPECT_FALSE(cloud::posterTime(std::numeric_limits<double>::infinity()));
}

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// Close enough after JPEG.
void expectColour(const QImage& image, QPoint at, QColor want) {
    const QColor got = image.pixelColor(at);
    EXPECT_NEAR(got.red(), want.red(), 24) << at.x() << "," << at.y();
    EXPECT_NEAR(got.green(), want.green(), 24) << at.x() << "," << at.y();
    EXPECT_NEAR(got.blue(), want.blue(), 24) << at.x() << "," << at.y();
}

// Fails to decode a frame asked for at one of the given moments.
class FailingAt final : public platform::MovieReader {
public:
    FailingAt(const platform::FakeMovieReader& inner, std::set<double> failing)
        : m_inner(inner), m_failing(std::move(failing)) {}
    std::expected<platform::MovieInfo, platform::MovieError> probe(const std::filesystem::path& file) const override {
        return m_inner.probe(file);
    }
    std::expected<QImage, platform::MovieError> firstFrame(const std::filesystem::path& file, int maxPixelSize,
                                                           const CancelCheck& isCancelled) const override {
        return m_inner.firstFrame(file, maxPixelSize, isCancelled);
    }
    std::expected<std::unique_ptr<platform::MovieFrameDecoder>, platform::MovieError> openFrameDecoder(
        const std::filesystem::path& file, platform::FrameDecoderOptions options,
        CancelCheck isCancelled) const override {
        if (m_failing.contains(options.startTime)) return std::unexpected(platform::MovieError::Unreadable);
        return m_inner.openFrameDecoder(file, options, std::move(isCancelled));
    }

private:
    const platform::FakeMovieReader& m_inner;
    std::set<double> m_failing;
};

class SidecarImages : public testing::Test {
protected:
    // A 5 s 640 × 360 movie showing one colour per second.
    void SetUp() override {
        reader.setMovie(movie, platform::MovieInfo{640, 360, 5.0, true, true});
        std::vector<platform::MovieFrame> frames;
        for (int second = 0; second < 5; ++second)
            frames.push_back({filled(640, 360, colours[second]), double(second)});
        reader.setFrames(movie, std::move(frames));
    }
    static QImage decoded(const QByteArray& jpeg) {
        QImage image;
        EXPECT_TRUE(image.loadFromData(jpeg, "JPEG"));
        return image;
    }
    // Tiles are 160 × 90 in a 3 × 2 grid (5 tiles, the sixth cell black).
    static QPoint centreOf(int tile) { return {(tile % 3) * 160 + 80, (tile / 3) * 90 + 45}; }

    const std::filesystem::path movie = "/movies/clip.mp4";
    const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    platform::FakeMovieReader reader;
};

TEST_F(SidecarImages, StoryboardLaysTheSamplesOutInReadingOrder) {
    const auto board = cloud::storyboard(reader, movie);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->meta, R"({"tileWidth":160,"tileHeight":90,"columns":3,"interval":1,"count":5})");
    const QImage sprite = decoded(board->jpeg);
    EXPECT_EQ(sprite.size(), QSize(480, 180));
    for (int tile = 0; tile < 5; ++tile) expectColour(sprite, centreOf(tile), colours[tile]);
    expectColour(sprite, centreOf(5), Qt::black);
}

TEST_F(SidecarImages, AFrameThatFailsLeavesItsTileBlackAndTheOthersInPlace) {
    const FailingAt failing(reader, {1.5});
    const auto board = cloud::storyboard(failing, movie);
    ASSERT_TRUE(board);
    const QImage sprite = decoded(board->jpeg);
    expectColour(sprite, centreOf(0), colours[0]);
    expectColour(sprite, centreOf(1), Qt::black);
    for (int tile = 2; tile < 5; ++tile) expectColour(sprite, centreOf(tile), colours[tile]);
}

TEST_F(SidecarImages, PosterIsTheFrameAtHalfASecondFittedInto1600) {
    reader.setMovie(movie, platform::MovieInfo{3200, 1800, 5.0, true, false});
    std::vector<platform::MovieFrame> frames{{filled(3200, 1800, Qt::red), 0.0},
                                             {filled(3200, 1800, Qt::green), 0.45},
                                             {filled(3200, 1800, Qt::blue), 0.55}};
    reader.setFrames(movie, std::move(frames));
    const auto poster = cloud::posterJPEG(reader, movie);
    ASSERT_TRUE(poster);
    const QImage image = decoded(*poster);
    EXPECT_EQ(image.size(), QSize(1600, 900));
    expectColour(image, {800, 450}, Qt::green);
}

TEST_F(SidecarImages, NothingWithoutPicturesOrForAShortMovie) {
    const std::filesystem::path sound = "/movies/voice.m4a";
    reader.setMovie(sound, platform::MovieInfo{0, 0, 30.0, false, true});
    EXPECT_FALSE(cloud::posterJPEG(reader, sound));
    EXPECT_FALSE(cloud::storyboard(reader, sound));
    EXPECT_FALSE(cloud::posterJPEG(reader, "/movies/missing.mp4"));
    EXPECT_FALSE(cloud::storyboard(reader, "/movies/missing.mp4"));

    reader.setMovie(movie, platform::MovieInfo{640, 360, 1.5, true, false});
    EXPECT_TRUE(cloud::posterJPEG(reader, movie));
    EXPECT_FALSE(cloud::storyboard(reader, movie));
}

class SidecarImagesOfAMovieFile : public testing_support::TempStorage {};

// A 3 s H.264 movie, red, then green, then blue for a second each, through the real decoder.
TEST_F(SidecarImagesOfAMovieFile, PosterAndStoryboardShowTheSampledSeconds) {
    const std::filesystem::path movie = root() / "Clip.mp4";
    const std::string command =
        "ffmpeg -loglevel error -y -filter_complex \"color=red:s=320x180:d=1:r=30[a];"
        "color=lime:s=320x180:d=1:r=30[b];color=blue:s=320x180:d=1:r=30[c];[a][b][c]concat=n=3\" "
        "-c:v libx264 -pix_fmt yuv420p '" + movie.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const platform::FfmpegMovieReader reader;

    const auto poster = cloud::posterJPEG(reader, movie);
    ASSERT_TRUE(poster);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*poster, "JPEG"));
    EXPECT_EQ(image.size(), QSize(320, 180));
    expectColour(image, {160, 90}, Qt::red);

    const auto board = cloud::storyboard(reader, movie);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->meta, R"({"tileWidth":160,"tileHeight":90,"columns":2,"interval":1,"count":3})");
    QImage sprite;
    ASSERT_TRUE(sprite.loadFromData(board->jpeg, "JPEG"));
    EXPECT_EQ(sprite.size(), QSize(320, 180));
    expectColour(sprite, {80, 45}, Qt::red);
    expectColour(sprite, {240, 45}, Qt::green);
    expectColour(sprite, {80, 135}, Qt::blue);
    expectColour(sprite, {240, 135}, Qt::black);
}

}  // namespace
