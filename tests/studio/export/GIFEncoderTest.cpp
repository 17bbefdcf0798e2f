#include "studio/export/GIFEncoder.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "AnimationFiles.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;
using platform::MovieError;
using platform::MovieFrame;
using studio::GIFEncoder;
using Kind = studio::GIFExportOptions::Kind;

QImage picture(int n) {
    QImage image(8, 6, QImage::Format_RGBA8888);
    image.fill(QColor((n * 4) % 256, 255 - (n * 4) % 256, 90));
    return image;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Frame start times of a written GIF or animated PNG, and the end time, in hundredths.
struct Timeline {
    std::vector<int> stamps;
    int end = 0;
};

Timeline timelineOf(const fs::path& file, Kind kind) {
    std::vector<int> delays;
    const std::string bytes = readAll(file);
    if (kind == Kind::gif) {
        const auto gif = testing_support::parseGif(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(gif.valid);
        for (const auto& frame : gif.frames) delays.push_back(frame.delay);
    } else {
        for (const auto& chunk : testing_support::pngChunks(bytes)) {
            if (chunk.type == "fcTL")
                delays.push_back(static_cast<std::uint8_t>(chunk.data[20]) << 8 |
                                 static_cast<std::uint8_t>(chunk.data[21]));
        }
    }
    Timeline timeline;
    for (int delay : delays) {
        timeline.stamps.push_back(timeline.end);
        timeline.end += delay;
    }
    return timeline;
}

class GIFEncoderTest : public testing_support::TempStorage {
protected:
    // A scripted movie of frames at `times`, each a different colour.
    fs::path movie(const std::vector<double>& times, double duration) {
        const fs::path file = "/movies/clip-" + std::to_string(m_movies++) + ".mov";
        std::vector<MovieFrame> frames;
        for (std::size_t i = 0; i < times.size(); ++i)
            frames.push_back({.image = picture(static_cast<int>(i)), .presentationTime = times[i]});
        m_reader.setMovie(file, {.pixelWidth = 8, .pixelHeight = 6, .duration = duration, .hasVideo = true});
        m_reader.setFrames(file, std::move(frames));
        return file;
    }
    static std::vector<double> evenTimes(int count, double rate) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) times.push_back(i / rate);
        return times;
    }
    fs::path output(Kind kind) const {
        return root() / "out" / (kind == Kind::gif ? "a.gif" : "a.png");
    }
    std::expected<void, GIFEncoder::Error> encode(const fs::path& source, int fps, Kind kind,
                                                  const platform::MovieReader::CancelCheck& cancel = {}) {
        m_progress.clear();
        return GIFEncoder::encodeFrames(m_reader, source, output(kind), fps, kind,
                                        [this](double share) { m_progress.push_back(share); }, cancel);
    }

    platform::FakeMovieReader m_reader;
    std::vector<double> m_progress;
    int m_movies = 0;
};

TEST_F(GIFEncoderTest, StampsFollowTheGridOfTheFrameRate) {
    const fs::path source = movie(evenTimes(60, 30.0), 2.0);
    struct Case {
        int fps;
        std::size_t frames;
        std::vector<int> firstStamps;
    };
    const Case cases[] = {
        {10, 20, {0, 10, 20, 30, 40, 50}},
        {15, 30, {0, 7, 13, 20, 27, 33}},
        {24, 48, {0, 4, 8, 13, 17, 21, 25, 29, 33, 38}},
    };
    for (Kind kind : {Kind::gif, Kind::apng}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.fps) + (kind == Kind::gif ? " gif" : " apng"));
            const auto result = encode(source, c.fps, kind);
            ASSERT_TRUE(result.has_value()) << studio::describe(result.error());
            const Timeline timeline = timelineOf(output(kind), kind);
            ASSERT_EQ(timeline.stamps.size(), c.frames);
            EXPECT_EQ(std::vector<int>(timeline.stamps.begin(),
                                       timeline.stamps.begin() + static_cast<std::ptrdiff_t>(c.firstStamps.size())),
                      c.firstStamps);
            EXPECT_EQ(timeline.end, 200);
            EXPECT_EQ(timeline.stamps.back(), GIFEncoder::stamp(static_cast<int>(c.frames) - 1, c.fps));
        }
    }
}

TEST_F(GIFEncoderTest, TakesAFrameHalfAMillisecondEarlyAndFillsTheFirstEmptySlot) {
    struct Case {
        const char* name;
        std::vector<double> times;
        std::vector<int> stamps;
    };
    const Case cases[] = {
        {"0.4 ms early is taken", {0.0, 0.0996, 0.2}, {0, 10, 20}},
        {"0.6 ms early is not", {0.0, 0.0994, 0.2}, {0, 10}},
        {"after a gap the next frame takes the first empty slot", {0.0, 0.1, 0.55, 0.6, 0.7}, {0, 10, 20, 60, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(encode(movie(c.times, 0.8), 10, Kind::apng).has_value());
        EXPECT_EQ(timelineOf(output(Kind::apng), Kind::apng).stamps, c.stamps);
    }
}

TEST_F(GIFEncoderTest, FrameRateIsHeldBetweenOneAndFifty) {
    struct Case {
        int fps;
        std::vector<double> times;
        double duration;
        std::vector<int> stamps;
    };
    const Case cases[] = {
        {0, {0.0, 0.5, 1.0, 1.5}, 2.0, {0, 100}},
        {-3, {0.0, 0.5, 1.0, 1.5}, 2.0, {0, 100}},
        {60, evenTimes(10, 100.0), 0.1, {0, 2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        ASSERT_TRUE(encode(movie(c.times, c.duration), c.fps, Kind::apng).has_value());
        EXPECT_EQ(timelineOf(output(Kind::apng), Kind::apng).stamps, c.stamps);
    }
}

TEST_F(GIFEncoderTest, ProgressRisesToExactlyOne) {
    ASSERT_TRUE(encode(movie(evenTimes(30, 30.0), 1.2), 10, Kind::gif).has_value());
    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.back(), 1.0);
    EXPECT_TRUE(std::ranges::is_sorted(m_progress));
    EXPECT_LE(*std::ranges::max_element(m_progress), 1.0);
    EXPECT_LT(m_progress[m_progress.size() - 2], 1.0) << "the movie lasts past its last frame";
}

TEST_F(GIFEncoderTest, CancelStopsBeforeTheNextFrame) {
    const fs::path source = movie(evenTimes(30, 30.0), 1.0);
    const auto result = encode(source, 30, Kind::gif, [this] { return m_progress.size() >= 3; });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(std::get<MovieError>(result.error()), MovieError::Cancelled);
    EXPECT_EQ(m_reader.decodedFrameCount(), 3);
    EXPECT_EQ(m_reader.openFrameDecoderCount(), 0);
}

TEST_F(GIFEncoderTest, MoviesWithoutPicturesFailWithoutAFile) {
    m_reader.setMovie("/movies/voice.m4a", {.duration = 3.0, .hasAudio = true});
    m_reader.setMovie("/movies/empty.mov", {.pixelWidth = 8, .pixelHeight = 6, .duration = 0.0, .hasVideo = true});
    m_reader.setFrames("/movies/empty.mov", {{.image = picture(0), .presentationTime = 0.0}});
    m_reader.setMovie("/movies/blank.mov", {.pixelWidth = 8, .pixelHeight = 6, .duration = 1.0, .hasVideo = true});
    m_reader.setFrames("/movies/blank.mov", {{.image = QImage(), .presentationTime = 0.0},
                                              {.image = QImage(), .presentationTime = 0.5}});
    for (const char* name : {"/movies/voice.m4a", "/movies/empty.mov", "/movies/blank.mov"}) {
        SCOPED_TRACE(name);
        const auto result = encode(name, 10, Kind::gif);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(studio::describe(result.error()), "There was no picture to make a GIF from.");
        EXPECT_FALSE(fs::exists(output(Kind::gif)));
    }
    EXPECT_EQ(m_reader.decodedFrameCount(), 2) << "the blank movie was read to its end";

    const auto missing = encode("/movies/gone.mov", 10, Kind::gif);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(std::get<MovieError>(missing.error()), MovieError::NotFound) << "reader errors pass unchanged";
}

}  // namespace
