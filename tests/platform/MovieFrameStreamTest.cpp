// A movie's frames in order on a worker thread: FFmpeg over small movies the ffmpeg command
// makes, and the fake's scripted frames.
#include "platform/MovieFrameStream.h"

#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/FfmpegMovieReader.h"

namespace {

namespace fs = std::filesystem;
using platform::FrameDecoderOptions;
using platform::MovieError;
using platform::MovieFrame;
using platform::MovieFrameStream;

void ffmpeg(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A stream and the frames taken from it as fast as it decodes them.
class Playback {
public:
    Playback(const platform::MovieReader& movies, const fs::path& file,
             FrameDecoderOptions options = {})
        : m_stream(movies, file, options, [this] {
              std::lock_guard lock(m_mutex);
              m_changed.notify_all();
          })
    {
    }

    // Waits until a frame is buffered or the stream has ended; false when neither came.
    bool waitForFrameOrEnd()
    {
        std::unique_lock lock(m_mutex);
        // The limit only keeps a broken worker from hanging the test.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] {
            return m_stream.nextFrameTime() || m_stream.atEnd();
        });
    }

    // Every frame to the end, each taken when it is the next one due.
    std::vector<MovieFrame> playToEnd()
    {
        std::vector<MovieFrame> frames;
        while (waitForFrameOrEnd()) {
            const auto next = m_stream.nextFrameTime();
            if (!next)
                break;
            if (auto frame = m_stream.takeFrame(*next))
                frames.push_back(std::move(*frame));
        }
        EXPECT_TRUE(m_stream.atEnd());
        return frames;
    }

    MovieFrameStream& stream() { return m_stream; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    MovieFrameStream m_stream;  // last: its worker may call back until it goes
};

void expectIncreasingTimes(const std::vector<MovieFrame>& frames)
{
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].presentationTime, frames[i - 1].presentationTime) << "frame " << i;
}

class MovieFrameStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kc-stream-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // 64 x 48 at 10 frames a second, H.264 with B-frames (so decode order isn't display
    // order); frame N is grey at level 16 + 7 N, so a picture tells which frame it is.
    fs::path makeRamp(const std::string& name, double seconds, const std::string& extra = "")
    {
        const fs::path file = m_folder / name;
        ffmpeg("-f lavfi -i \"color=c=black:s=64x48:r=10:d=" + std::to_string(seconds)
               + ",format=yuv420p,geq=lum='16+N*7':cb=128:cr=128\" -c:v libx264 -bf 2 " + extra
               + " " + quoted(file));
        return file;
    }
    static int frameNumber(const MovieFrame& frame)
    {
        // Limited-range grey back to its level, then to the frame's number.
        const QImage& image = frame.image;
        const int grey = qGray(image.pixel(image.width() / 2, image.height() / 2));
        const double level = 16.0 + grey * 219.0 / 255.0;
        return static_cast<int>(std::lround((level - 16.0) / 7.0));
    }

    fs::path m_folder;
    platform::FfmpegMovieReader m_reader;
};

TEST_F(MovieFrameStreamTest, FramesComeInPresentationOrderWithTheirTimes)
{
    const fs::path movie = makeRamp("ramp.mp4", 1.0, "-g 5");
    Playback playback(m_reader, movie);
    const auto frames = playback.playToEnd();
    EXPECT_FALSE(playback.stream().failure().has_value());
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frames[i].presentationTime, 0.1 * i, 0.001);
        EXPECT_EQ(frameNumber(frames[i]), static_cast<int>(i));
        EXPECT_EQ(frames[i].image.size(), QSize(64, 48));
    }
}

TEST_F(MovieFrameStreamTest, StartsWithTheFrameOnScreenAtTheStartTimeScaledAsAsked)
{
    const fs::path movie = makeRamp("ramp.mp4", 1.0, "-g 5");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback playback(m_reader, movie, {.startTime = c.startTime, .maxPixelSize = 32});
        const auto frames = playback.playToEnd();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frameNumber(frames.front()), c.firstFrame);
        EXPECT_EQ(frames.size(), static_cast<std::size_t>(10 - c.firstFrame));
        EXPECT_EQ(frames.front().image.size(), QSize(32, 24));
        expectIncreasingTimes(frames);
    }
}

// Every picture turns as the ffmpeg command's own auto-rotation turns it.
TEST_F(MovieFrameStreamTest, RotatedMovieComesOutUpright)
{
    const fs::path stored = m_folder / "stored.mp4";
    ffmpeg("-filter_complex \"color=red:s=32x48:d=0.5:r=10[l];color=blue:s=32x48:d=0.5:r=10[r];"
           "[l][r]hstack\" -c:v libx264 " + quoted(stored));
    const fs::path turned = m_folder / "turned.mov";
    ffmpeg("-i " + quoted(stored) + " -c copy -metadata:s:v:0 rotate=90 " + quoted(turned));
    const fs::path reference = m_folder / "reference.png";
    ffmpeg("-i " + quoted(turned) + " -frames:v 1 " + quoted(reference));
    const QImage expected(QString::fromStdString(reference.string()));
    ASSERT_EQ(expected.size(), QSize(48, 64));
    const auto isRed = [](QColor c) { return c.red() > 200 && c.blue() < 60; };

    Playback playback(m_reader, turned);
    const auto frames = playback.playToEnd();
    ASSERT_EQ(frames.size(), 5u);
    for (const MovieFrame& frame : frames) {
        SCOPED_TRACE(frame.presentationTime);
        ASSERT_EQ(frame.image.size(), QSize(48, 64));
        for (const QPoint probe : {QPoint(24, 4), QPoint(24, 60)})
            EXPECT_EQ(isRed(frame.image.pixelColor(probe)), isRed(expected.pixelColor(probe)));
    }
}

TEST_F(MovieFrameStreamTest, CancelStopsDecodingAndDropsWhatWasBuffered)
{
    const fs::path movie = m_folder / "long.mp4";
    ffmpeg("-f lavfi -i testsrc=s=64x48:d=20:r=25 -c:v libx264 " + quoted(movie));
    Playback playback(m_reader, movie);
    ASSERT_TRUE(playback.waitForFrameOrEnd());
    ASSERT_TRUE(playback.stream().takeFrame(0.0).has_value());

    playback.stream().cancel();
    ASSERT_TRUE(playback.waitForFrameOrEnd());
    EXPECT_TRUE(playback.stream().atEnd());
    EXPECT_EQ(playback.stream().failure(), MovieError::Cancelled);
    EXPECT_FALSE(playback.stream().takeFrame(1000.0).has_value());

    // A decoder whose cancel check already says stop doesn't even open.
    const auto decoder = m_reader.openFrameDecoder(movie, {}, [] { return true; });
    ASSERT_FALSE(decoder.has_value());
    EXPECT_EQ(decoder.error(), MovieError::Cancelled);
}

// A recorder stopped mid-write leaves a fragmented movie whose tail is missing: it plays to
// its last whole picture and ends as any movie ends, without a line on stderr.
TEST_F(MovieFrameStreamTest, CutOffRecordingEndsCleanlyAtItsLastWholePicture)
{
    const fs::path whole = makeRamp("whole.mov", 3.0, "-g 3 -movflags frag_keyframe+empty_moov");
    for (const int percent : {50, 90}) {
        SCOPED_TRACE(percent);
        const fs::path cut = m_folder / ("cut-" + std::to_string(percent) + ".mov");
        fs::copy_file(whole, cut);
        fs::resize_file(cut, fs::file_size(whole) * percent / 100);

        testing::internal::CaptureStderr();
        std::vector<MovieFrame> frames;
        std::optional<MovieError> failure;
        {
            Playback playback(m_reader, cut);
            frames = playback.playToEnd();
            failure = playback.stream().failure();
        }
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure, std::nullopt);
        EXPECT_EQ(logged, "");
        ASSERT_FALSE(frames.empty());
        EXPECT_LT(frames.size(), 30u);
        expectIncreasingTimes(frames);
        EXPECT_EQ(frameNumber(frames.front()), 0);
        for (const MovieFrame& frame : frames)  // each picture comes with its own time
            EXPECT_EQ(frameNumber(frame), std::lround(frame.presentationTime * 10));
    }
}

TEST_F(MovieFrameStreamTest, MovieThatCantBePlayedFailsAtOnce)
{
    const fs::path audio = m_folder / "voice.m4a";
    ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + quoted(audio));
    struct Case {
        const char* name;
        fs::path file;
        MovieError error;
    };
    const Case cases[] = {
        {"no video", audio, MovieError::NoVideoTrack},
        {"missing", m_folder / "gone.mov", MovieError::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback playback(m_reader, c.file);
        EXPECT_TRUE(playback.playToEnd().empty());
        EXPECT_EQ(playback.stream().failure(), c.error);
    }
}

TEST(FakeMovieFrameStreamTest, ScriptedFramesFromTheStartTimeAndADecoderCount)
{
    platform::FakeMovieReader fake;
    std::vector<MovieFrame> script;
    for (int i = 0; i < 3; ++i) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(i * 100, 0, 0));
        script.push_back({.image = image, .presentationTime = 0.5 * i});
    }
    fake.setFrames("/movies/a.mov", script);
    {
        Playback playback(fake, "/movies/a.mov", {.startTime = 0.7, .maxPixelSize = 50});
        const auto frames = playback.playToEnd();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].presentationTime, 0.5);
        EXPECT_EQ(frames[0].image.size(), QSize(50, 25));
        EXPECT_EQ(fake.decodedFrameCount(), 2);
    }
    EXPECT_EQ(fake.openFrameDecoderCount(), 0);
    EXPECT_EQ(fake.firstFrame("/movies/a.mov", 0)->pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(fake.openFrameDecoder("/movies/other.mov", {}).error(), MovieError::Unreadable);
}

}  // namespace
