#include "recorder/CameraMovieWriter.h"

#include <fstream>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakeMovieWriter.h"

namespace recorder {
namespace {

using platform::FakeMovieWriter;
using platform::MovieWriteError;

QImage picture() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(0xff336699);
    return image;
}

class CameraMovieWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        file = std::filesystem::path(folder.path().toStdString()) / "camera.mov";
    }

    void begin(int width = 1280, int height = 720) {
        ASSERT_TRUE(writer.begin(file, width, height));
        // The fake encoder writes nothing: stand in for the fragments on disk.
        std::ofstream(file) << "fragments";
    }
    // A picture taken at the clock's time now, or `seconds` after it.
    void take(double seconds = 0) { writer.append(picture(), clock.uptime() + seconds); }
    FakeMovieWriter::Log& log() { return *factory.logs.back(); }
    std::vector<double> times() {
        std::vector<double> result;
        for (const auto& sample : log().video) result.push_back(sample.time);
        return result;
    }

    QTemporaryDir folder;
    std::filesystem::path file;
    foundation::FakeClock clock;
    platform::FakeMovieWriterFactory factory;
    platform::FakeMovieReader reader;
    CameraMovieWriter writer{factory, reader, clock};
};

TEST_F(CameraMovieWriterTest, SettingsFollowTheSizeWithAFloorOnTheBitRate) {
    struct Case {
        const char* name;
        int width, height;
        std::int64_t bitRate;
    };
    const Case cases[] = {
        {"720p is under the floor (5,529,600)", 1280, 720, 6'000'000},
        {"1080p", 1920, 1080, 12'441'600},
        {"a small camera", 640, 480, 6'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cameraVideoBitRate(c.width, c.height), c.bitRate);
        begin(c.width, c.height);
        const auto& settings = log().settings;
        EXPECT_EQ(settings.videoBitRate, c.bitRate);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.expectedFrameRate, 30);
        EXPECT_EQ(settings.fragmentSeconds, 2);
        EXPECT_TRUE(settings.audioTracks.empty());
        writer.cancel();
    }
}

TEST_F(CameraMovieWriterTest, APauseBeforeTheFirstPictureAddsNothing) {
    begin();
    writer.pause();
    take();  // taken while paused
    clock.advance(3);
    writer.resume();
    take(-0.1);  // taken before the resume, arriving after it
    take(0.5);
    take(1.5);
    EXPECT_EQ(times(), (std::vector<double>{0.0, 1.0}));
    EXPECT_TRUE(log().pauseFlushes.empty());  // nothing filmed to write out
    const auto result = writer.finish();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->firstFrameUptime, clock.uptime() + 0.5);
}

TEST_F(CameraMovieWriterTest, PausesAreCutOutOfTheMovie) {
    begin();
    take();  // the first picture, movie time 0
    clock.advance(1);
    writer.pause();
    writer.pause();  // a second pause while paused changes nothing
    clock.advance(3);
    writer.resume();
    writer.resume();  // a resume without a pause changes nothing
    clock.advance(1);
    writer.pause();
    take(0.5);  // paused
    clock.advance(2);
    writer.resume();
    clock.advance(3);
    take();  // 10 s after the first picture, after pauses of 3 s and 2 s
    EXPECT_EQ(times(), (std::vector<double>{0.0, 5.0}));
    // Each pause sends the movie up to it to the disk, once.
    ASSERT_EQ(log().pauseFlushes.size(), 2u);
    EXPECT_DOUBLE_EQ(log().pauseFlushes[0].time, 1.0);
    EXPECT_DOUBLE_EQ(log().pauseFlushes[1].time, 2.0);
}

TEST_F(CameraMovieWriterTest, APictureWhoseMovieTimeIsNotLaterIsDropped) {
    begin();
    take();
    take(1);
    take(1);    // the same time again
    take(0.5);  // earlier than the last written
    EXPECT_EQ(times(), (std::vector<double>{0.0, 1.0}));
}

TEST_F(CameraMovieWriterTest, APictureWhileTheEncoderIsBusyIsDropped) {
    begin();
    take();
    log().ready = false;
    take(0.1);
    log().ready = true;
    take(0.2);
    EXPECT_EQ(times().size(), 2u);
}

TEST_F(CameraMovieWriterTest, PicturesWithoutAnOpenMovieAreDropped) {
    take();
    EXPECT_TRUE(factory.logs.empty());
    EXPECT_FALSE(writer.finish());
}

TEST_F(CameraMovieWriterTest, NoPictureGivesNoResultAndNoFile) {
    begin();
    EXPECT_FALSE(writer.finish());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(CameraMovieWriterTest, FinishReportsTheFirstPictureAndTheSize) {
    begin(1920, 1080);
    take();
    take(1.0 / 30);
    const auto result = writer.finish();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->firstFrameUptime, clock.uptime());
    EXPECT_EQ(result->pixelWidth, 1920);
    EXPECT_EQ(result->pixelHeight, 1080);
    EXPECT_TRUE(log().finished);
    // The last picture lasts one frame.
    ASSERT_TRUE(log().endTime);
    EXPECT_NEAR(*log().endTime, 2.0 / 30, 1e-9);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(CameraMovieWriterTest, AFailureMidRecordingKeepsAMovieThatStillPlays) {
    begin();
    take();
    take(0.5);
    log().failNextAppendWith = MovieWriteError::DiskFull;
    take(1);
    take(1.5);  // the writer takes nothing after its failure
    EXPECT_EQ(times().size(), 2u);
    reader.setFrame(file, picture());

    const auto result = writer.finish();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->firstFrameUptime, clock.uptime());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(CameraMovieWriterTest, AFailedMovieThatCantBeReadIsDeleted) {
    begin();
    take();
    log().failNextAppendWith = MovieWriteError::WriteFailed;
    take(0.5);
    reader.setError(file, platform::MovieError::Unreadable);
    EXPECT_FALSE(writer.finish());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CameraMovieWriterTest, CancelDeletesTheMovieAndBeginReplacesAnOldOne) {
    std::ofstream(file) << "an old movie";
    ASSERT_TRUE(writer.begin(file, 1280, 720));
    EXPECT_FALSE(std::filesystem::exists(file));
    std::ofstream(file) << "fragments";
    take();
    writer.cancel();
    EXPECT_TRUE(log().cancelled);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(CameraMovieWriterTest, ACreateFailureReachesTheCaller) {
    factory.failCreateWith = MovieWriteError::CannotCreate;
    const auto begun = writer.begin(file, 1280, 720);
    ASSERT_FALSE(begun);
    EXPECT_EQ(begun.error(), MovieWriteError::CannotCreate);
    EXPECT_FALSE(writer.isOpen());
}

}  // namespace
}  // namespace recorder
