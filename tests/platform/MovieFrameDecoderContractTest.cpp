// The same frame-decoding cases on the fake and on FFmpeg. For FFmpeg each harness writes
// small real movies with the ffmpeg command into a temp folder; the fake is scripted with the
// pictures those movies hold, so what passes on the fake is what the real decoder does.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/MovieReader.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/MovieErrorPrinting.h"


namespace {

namespace fs = std::filesystem;
using platform::FrameDecoderOptions;
using platform::MovieError;
using platform::MovieFrame;

// Every ramp movie: 64 x 48 at 10 frames a second; frame N is grey at (limited-range) level
// 16 + 7 N, so a picture tells which frame it is.
constexpr int kRampWidth = 64;
constexpr int kRampHeight = 48;
constexpr double kFrameInterval = 0.1;
constexpr int kLevelStep = 7;

int frameNumber(const QImage& image)
{
    const int grey = qGray(image.pixel(image.width() / 2, image.height() / 2));
    return static_cast<int>(std::lround(grey * 219.0 / 255.0 / kLevelStep));
}

// The fake's picture of frame N: the full-range grey FFmpeg decodes level 16 + 7 N to.
QImage rampPicture(int n)
{
    QImage image(kRampWidth, kRampHeight, QImage::Format_RGB32);
    const int grey = static_cast<int>(std::lround(kLevelStep * n * 255.0 / 219.0));
    image.fill(QColor(grey, grey, grey));
    return image;
}

class FfmpegMovies {
public:
    FfmpegMovies()
    {
        std::string pattern = (fs::temp_directory_path() / "kc-decoder-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    ~FfmpegMovies()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    const platform::MovieReader& reader() const { return m_reader; }

    // H.264 with B-frames, so decode order isn't display order.
    fs::path ramp(int frames)
    {
        const fs::path file = m_folder / ("ramp-" + std::to_string(frames) + ".mp4");
        ffmpeg("-f lavfi -i \"color=c=black:s=64x48:r=10,format=yuv420p,geq=lum='16+N*7'"
               ":cb=128:cr=128\" -frames:v " + std::to_string(frames)
               + " -c:v libx264 -bf 2 -g 5 " + quoted(file));
        return file;
    }
    // Three red frames.
    fs::path red()
    {
        const fs::path file = m_folder / "red.mp4";
        ffmpeg("-f lavfi -i color=c=red:s=64x48:r=10 -frames:v 3 -pix_fmt yuv420p -c:v libx264 "
               + quoted(file));
        return file;
    }
    fs::path audioOnly()
    {
        const fs::path file = m_folder / "voice.m4a";
        ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + quoted(file));
        return file;
    }
    fs::path missing() const { return m_folder / "gone.mov"; }

private:
    static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
    static void ffmpeg(const std::string& arguments)
    {
        const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    }

    fs::path m_folder;
    platform::FfmpegMovieReader m_reader;
};

class FakeMovies {
public:
    const platform::MovieReader& reader() const { return m_reader; }

    fs::path ramp(int frames)
    {
        const fs::path file = "/movies/ramp-" + std::to_string(frames) + ".mp4";
        std::vector<MovieFrame> script;
        for (int n = 0; n < frames; ++n)
            script.push_back({.image = rampPicture(n), .presentationTime = kFrameInterval * n});
        m_reader.setMovie(file, {.pixelWidth = kRampWidth, .pixelHeight = kRampHeight,
                                 .duration = kFrameInterval * frames, .hasVideo = true});
        m_reader.setFrames(file, std::move(script));
        return file;
    }
    fs::path red()
    {
        const fs::path file = "/movies/red.mp4";
        QImage picture(kRampWidth, kRampHeight, QImage::Format_RGBA8888);
        picture.fill(Qt::red);
        m_reader.setMovie(file, {.pixelWidth = kRampWidth, .pixelHeight = kRampHeight,
                                 .duration = 0.3, .hasVideo = true});
        m_reader.setFrames(file, {{.image = picture, .presentationTime = 0.0},
                                  {.image = picture, .presentationTime = 0.1},
                                  {.image = picture, .presentationTime = 0.2}});
        return file;
    }
    fs::path audioOnly()
    {
        m_reader.setMovie("/movies/voice.m4a", {.duration = 1.0, .hasAudio = true});
        return "/movies/voice.m4a";
    }
    // The fake's stand-in for a file that isn't there.
    fs::path missing()
    {
        m_reader.setError("/movies/gone.mov", MovieError::NotFound);
        return "/movies/gone.mov";
    }

private:
    platform::FakeMovieReader m_reader;
};

template <typename Movies>
class MovieFrameDecoderContract : public testing::Test {
protected:
    const platform::MovieReader& reader() const { return m_movies.reader(); }

    std::unique_ptr<platform::MovieFrameDecoder> open(const fs::path& file,
                                                      FrameDecoderOptions options = {},
                                                      platform::MovieReader::CancelCheck cancel = {})
    {
        auto decoder = reader().openFrameDecoder(file, options, std::move(cancel));
        EXPECT_TRUE(decoder.has_value()) << describe(decoder.error());
        return decoder ? std::move(*decoder) : nullptr;
    }

    // Every frame to the end; an error ends the list with a failure.
    static std::vector<MovieFrame> decodeAll(platform::MovieFrameDecoder& decoder)
    {
        std::vector<MovieFrame> frames;
        while (true) {
            auto frame = decoder.nextFrame();
            if (!frame) {
                ADD_FAILURE() << describe(frame.error());
                return frames;
            }
            if (!*frame)
                return frames;
            frames.push_back(std::move(**frame));
        }
    }

    Movies m_movies;
};

using Backends = testing::Types<FakeMovies, FfmpegMovies>;
class BackendName {
public:
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, FakeMovies> ? "Fake" : "Ffmpeg";
    }
};
TYPED_TEST_SUITE(MovieFrameDecoderContract, Backends, BackendName);

TYPED_TEST(MovieFrameDecoderContract, PlaysEveryFrameInDisplayOrderThenStaysAtTheEnd)
{
    auto decoder = this->open(this->m_movies.ramp(10));
    ASSERT_TRUE(decoder);
    const auto frames = this->decodeAll(*decoder);
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frames[i].presentationTime, kFrameInterval * i, 0.001);
        EXPECT_EQ(frameNumber(frames[i].image), static_cast<int>(i));
        EXPECT_EQ(frames[i].image.size(), QSize(kRampWidth, kRampHeight));
    }
    for (int again = 0; again < 2; ++again) {
        const auto after = decoder->nextFrame();
        ASSERT_TRUE(after.has_value());
        EXPECT_FALSE(after->has_value());
    }
}

TYPED_TEST(MovieFrameDecoderContract, StartsWithTheFrameOnScreenAtTheStartTime)
{
    const fs::path movie = this->m_movies.ramp(10);
    struct Case {
        const char* name;
        double startTime;
        int firstFrame;
    };
    const Case cases[] = {
        {"between two frames: the earlier one is on screen", 0.45, 4},
        {"exactly on a frame", 0.5, 5},
        {"past the last frame: the last one stays on screen", 5.0, 9},
        {"before the start", -1.0, 0},
        {"not a time", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinitely late", std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = this->open(movie, {.startTime = c.startTime});
        ASSERT_TRUE(decoder);
        const auto frames = this->decodeAll(*decoder);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(10 - c.firstFrame));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frameNumber(frames[i].image), c.firstFrame + static_cast<int>(i));
            EXPECT_NEAR(frames[i].presentationTime, kFrameInterval * (c.firstFrame + i), 0.001);
        }
    }
}

TYPED_TEST(MovieFrameDecoderContract, ScalesDownKeepingAspectAndNeverUp)
{
    const fs::path movie = this->m_movies.ramp(3);
    struct Case {
        const char* name;
        int maxPixelSize;
        QSize size;
    };
    const Case cases[] = {
        {"stored size", 0, {64, 48}},
        {"half", 32, {32, 24}},
        {"rounded to the nearest pixel", 25, {25, 19}},
        {"thin sides stay a pixel", 1, {1, 1}},
        {"larger than the movie", 100, {64, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = this->open(movie, {.maxPixelSize = c.maxPixelSize});
        ASSERT_TRUE(decoder);
        for (const MovieFrame& frame : this->decodeAll(*decoder))
            EXPECT_EQ(frame.image.size(), c.size);
        const auto first = this->reader().firstFrame(movie, c.maxPixelSize);
        ASSERT_TRUE(first.has_value()) << describe(first.error());
        EXPECT_EQ(first->size(), c.size);
    }
}

TYPED_TEST(MovieFrameDecoderContract, BlueFirstLayoutHandsOutBlueGreenRedBytes)
{
    auto decoder = this->open(this->m_movies.red(),
                              {.pixelLayout = platform::FramePixelLayout::bgra});
    ASSERT_TRUE(decoder);
    const auto frames = this->decodeAll(*decoder);
    ASSERT_EQ(frames.size(), 3u);
    for (const MovieFrame& frame : frames) {
        ASSERT_EQ(frame.image.format(), QImage::Format_RGB32);
        const uchar* pixel = frame.image.constScanLine(10) + 10 * 4;
        EXPECT_LT(pixel[0], 30) << "blue";
        EXPECT_LT(pixel[1], 30) << "green";
        EXPECT_GT(pixel[2], 220) << "red";
        EXPECT_EQ(pixel[3], 255);
    }
}

TYPED_TEST(MovieFrameDecoderContract, CancelStopsBeforeOpeningAndBetweenFrames)
{
    const fs::path movie = this->m_movies.ramp(10);
    const auto refused = this->reader().openFrameDecoder(movie, {}, [] { return true; });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), MovieError::Cancelled);
    EXPECT_EQ(this->reader().firstFrame(movie, 0, [] { return true; }).error(),
              MovieError::Cancelled);

    bool stop = false;
    auto decoder = this->open(movie, {}, [&stop] { return stop; });
    ASSERT_TRUE(decoder);
    const auto first = decoder->nextFrame();
    ASSERT_TRUE(first.has_value() && first->has_value());
    stop = true;
    const auto next = decoder->nextFrame();
    ASSERT_FALSE(next.has_value());
    EXPECT_EQ(next.error(), MovieError::Cancelled);
}

TYPED_TEST(MovieFrameDecoderContract, MovieWithoutPicturesFailsToOpen)
{
    struct Case {
        const char* name;
        fs::path file;
        MovieError error;
    };
    const Case cases[] = {
        {"no video", this->m_movies.audioOnly(), MovieError::NoVideoTrack},
        {"missing", this->m_movies.missing(), MovieError::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoder = this->reader().openFrameDecoder(c.file, {});
        ASSERT_FALSE(decoder.has_value());
        EXPECT_EQ(decoder.error(), c.error);
        EXPECT_EQ(this->reader().firstFrame(c.file, 0).error(), c.error);
    }
}

// FFmpeg's decoder hands out the key frame a seek lands on when it lies within `earlierBy` of the
// start, and starts over anywhere while keeping itself. The ramp has a key frame every 5 frames.
TEST(FfmpegFrameDecoderSeeking, TakesANearKeyFrameAndStartsOverAnywhere)
{
    FfmpegMovies movies;
    const fs::path movie = movies.ramp(10);
    const auto firstOf = [](platform::MovieFrameDecoder& decoder) {
        const auto frame = decoder.nextFrame();
        return frame && *frame ? frameNumber((*frame)->image) : -1;
    };
    struct Case {
        const char* name;
        double startTime, earlierBy;
        int firstFrame;
    };
    const Case cases[] = {
        {"the key frame 0.3 s before is near enough", 0.8, 0.35, 5},
        {"the key frame is too far: the first picture inside the span", 0.8, 0.15, 7},
        {"nothing earlier asked for", 0.8, 0, 8},
        {"not a span", 0.8, -1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = movies.reader().openFrameDecoder(movie, {.startTime = c.startTime, .earlierBy = c.earlierBy});
        ASSERT_TRUE(decoder);
        EXPECT_EQ(firstOf(**decoder), c.firstFrame);
    }

    auto decoder = movies.reader().openFrameDecoder(movie, {});
    ASSERT_TRUE(decoder);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(firstOf(**decoder), n);
    for (const auto& [startTime, first] : {std::pair{0.45, 4}, {0.2, 2}, {0.95, 9}, {0.0, 0}}) {
        SCOPED_TRACE(startTime);
        ASSERT_TRUE((*decoder)->restartAt(startTime));
        EXPECT_EQ(firstOf(**decoder), first);
        EXPECT_EQ(firstOf(**decoder), first + 1 < 10 ? first + 1 : -1);
    }
}

}  // namespace
