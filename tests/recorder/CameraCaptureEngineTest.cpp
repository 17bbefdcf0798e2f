// The camera engine over the real capture, encoder and reader, with FFmpeg's test pattern
// standing in for a camera (the red bar on the pattern's left, cyan on its right).
#include "recorder/CameraCaptureEngine.h"

#include <chrono>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../support/ScreenMovieChecker.h"
#include "../support/WaitUntil.h"
#include "foundation/Clock.h"
#include "platform/fake/FakeCameraCapture.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/linux/FfmpegCameraCapture.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"

namespace recorder {
namespace {

using namespace std::chrono_literals;

const std::string kPattern(platform::kTestPatternCameraID);

bool isReddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }
bool isCyanish(QRgb c) { return qRed(c) < 80 && qGreen(c) > 180 && qBlue(c) > 180; }
// Whether most of a column of the picture passes: the pattern's moving parts cross the bars.
bool columnIs(const QImage& image, int x, bool (*test)(QRgb)) {
    int passing = 0, points = 0;
    for (int y = 20; y < image.height(); y += 40, ++points) passing += test(image.pixel(x, y)) ? 1 : 0;
    return passing * 3 >= points * 2;
}

class CameraCaptureEngineTest : public ::testing::Test {
protected:
    // Runs what the engine posted for the main thread until `done` is set.
    template <typename T>
    T await(std::optional<T>& done) {
        EXPECT_TRUE(testing_support::waitUntil(
            [&] {
                poster.drain();
                return done.has_value();
            },
            10s));
        return done.value_or(T{});
    }
    // Lets the camera run for a while of real time: the length of the recording.
    void record(double seconds) {
        const double until = clock.uptime() + seconds;
        testing_support::waitUntil([&] { return clock.uptime() >= until; }, 5s);
    }

    QTemporaryDir folder;
    foundation::SystemClock clock;
    platform::FakeMainThreadPoster poster;
    platform::FfmpegCameraCapture capture{true};
    platform::FfmpegMovieWriterFactory writers;
    platform::FfmpegMovieReader reader;
    CameraCaptureEngine engine{capture, writers, reader, clock, poster};
};

TEST_F(CameraCaptureEngineTest, ARecordingWithAPauseGivesAMirroredMovieWithoutThePause) {
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "camera.mov";
    std::optional<std::expected<void, platform::CameraError>> started;
    engine.startSession(kPattern, [&](auto result) { started = result; });
    ASSERT_TRUE(await(started).has_value());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !engine.latestFrame().isNull(); }, 5s));
    const QImage preview = engine.latestFrame();
    EXPECT_EQ(preview.size(), QSize(1280, 720));
    EXPECT_TRUE(columnIs(preview, 100, isCyanish));
    EXPECT_TRUE(columnIs(preview, 1180, isReddish));

    std::optional<std::expected<void, platform::MovieWriteError>> begun;
    engine.beginWriting(file, [&](auto result) { begun = result; });
    ASSERT_TRUE(await(begun).has_value());
    record(1);
    engine.pauseWriting();
    record(1);
    engine.resumeWriting();
    record(1);
    std::optional<bool> stopped;
    engine.stopSession([&] { stopped = true; });
    std::optional<std::optional<CameraRecordingResult>> finished;
    engine.finishWriting([&](std::optional<CameraRecordingResult> result) { finished = result; });
    const auto result = await(finished);
    EXPECT_TRUE(stopped);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth, 1280);
    EXPECT_EQ(result->pixelHeight, 720);
    EXPECT_GT(result->firstFrameUptime, 0);
    const auto facts = testing_support::readScreenMovie(file);
    ASSERT_EQ(facts.tracks.size(), 1u);
    EXPECT_EQ(facts.tracks[0].codec, "h264");
    EXPECT_EQ(facts.tracks[0].width, 1280);
    EXPECT_EQ(facts.tracks[0].height, 720);
    EXPECT_NEAR(facts.duration, 2.0, 0.35);
    // The pause left no hole: one would last the whole second; a busy machine may still
    // space two pictures a few frames apart.
    EXPECT_LT(facts.largestVideoGap(), 0.5);
    const auto first = reader.firstFrame(file, 0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(columnIs(*first, 100, isCyanish));
    EXPECT_TRUE(columnIs(*first, 1180, isReddish));
}

TEST_F(CameraCaptureEngineTest, WritingWithoutARunningCameraFails) {
    std::optional<std::expected<void, platform::MovieWriteError>> begun;
    engine.beginWriting(std::filesystem::path(folder.path().toStdString()) / "camera.mov",
                        [&](auto result) { begun = result; });
    const auto result = await(begun);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), platform::MovieWriteError::CannotCreate);
}

// Runs what `poster` holds until `done` is set.
template <typename T>
T awaitOn(platform::FakeMainThreadPoster& poster, std::optional<T>& done) {
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            poster.drain();
            return done.has_value();
        },
        5s));
    return done.value_or(T{});
}

TEST(CameraCaptureEngineOnFakesTest, OnlyPicturesOfAnOpenMovieAreWrittenAndTheBubbleSeesThemAll) {
    foundation::FakeClock clock;
    platform::FakeMainThreadPoster poster;
    platform::FakeCameraCapture camera;
    platform::FakeMovieWriterFactory writers;
    platform::FakeMovieReader reader;
    CameraCaptureEngine engine{camera, writers, reader, clock, poster};
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::red);

    camera.failStartWith = platform::CameraError::Busy;
    std::optional<std::expected<void, platform::CameraError>> refused;
    engine.startSession("cam", [&](auto result) { refused = result; });
    ASSERT_FALSE(awaitOn(poster, refused));
    EXPECT_EQ(refused->error(), platform::CameraError::Busy);
    EXPECT_FALSE(camera.isRunning());

    camera.failStartWith.reset();
    std::optional<std::expected<void, platform::CameraError>> started;
    engine.startSession("cam", [&](auto result) { started = result; });
    ASSERT_TRUE(awaitOn(poster, started));
    camera.deliver({picture, clock.uptime()});  // the preview alone
    EXPECT_FALSE(engine.latestFrame().isNull());
    EXPECT_TRUE(writers.logs.empty());

    std::optional<std::expected<void, platform::MovieWriteError>> begun;
    engine.beginWriting("/nowhere/camera.mov", [&](auto result) { begun = result; });
    ASSERT_TRUE(awaitOn(poster, begun));
    ASSERT_EQ(writers.logs.size(), 1u);
    EXPECT_EQ(writers.logs[0]->settings.width, 1280);  // the size the camera opened with
    camera.deliver({picture, clock.uptime() + 0.1});
    camera.deliver({picture, clock.uptime() + 0.2});
    std::optional<bool> stopped;
    engine.stopSession([&] { stopped = true; });
    awaitOn(poster, stopped);
    EXPECT_FALSE(camera.isRunning());
    EXPECT_TRUE(engine.latestFrame().isNull());
    EXPECT_EQ(writers.logs[0]->video.size(), 2u);

    // Nobody waits for these: they complete all the same.
    engine.stopSession({});
    engine.cancelWriting({});
    engine.finishWriting({});
    engine.drain();
    poster.drain();
    EXPECT_TRUE(writers.logs[0]->cancelled);
}

TEST(FfmpegCameraCaptureTest, CamerasThatAreNotThereFailCleanly) {
    struct Case {
        const char* name;
        std::string deviceID;
        bool allowsTestPattern;
    };
    const Case cases[] = {
        {"a node that does not exist", "/dev/video97", true},
        {"a stable name that does not exist", "usb-Nobody_Camera-video-index0", true},
        {"a name that leaves the device folder", "../../etc/passwd", true},
        {"a path outside /dev", "/tmp/video0", true},
        {"the test pattern where it is not offered", kPattern, false},
        {"no name", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FfmpegCameraCapture capture(c.allowsTestPattern);
        int frames = 0;
        const auto started = capture.start(c.deviceID, [&](const platform::CameraFrame&) { ++frames; });
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), platform::CameraError::NotFound);
        capture.stop();
        EXPECT_EQ(frames, 0);
    }
}

}  // namespace
}  // namespace recorder
