#include "recorder/ScreenRecordingWriter.h"

#include <algorithm>
#include <fstream>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "platform/fake/FakeMovieWriter.h"

namespace recorder {
namespace {

using platform::FakeMovieWriter;
using platform::MovieWriteError;

constexpr double kStart = 1000.0;  // uptime of the first grab
constexpr double kFrame = 1.0 / 60.0;

QImage frameOfColour(QRgb colour) {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

platform::AudioBuffer tone(double uptime, int channels, float level = 0.1f) {
    platform::AudioBuffer buffer;
    buffer.channelCount = channels;
    buffer.uptime = uptime;
    buffer.samples.assign(std::size_t(480 * channels), level);
    return buffer;
}

class ScreenRecordingWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::log::setSinkForTesting([](foundation::log::Channel, std::string_view) {});
        ASSERT_TRUE(writer.prepare("/nonexistent/screen.mov", 1920, 1080,
                                   {.systemAudio = true, .microphone = true}));
    }
    void TearDown() override { foundation::log::setSinkForTesting({}); }

    FakeMovieWriter::Log& log() { return *factory.logs.back(); }
    // Frames grabbed every 1/60 s over [from, to) seconds after kStart.
    void grab(double from, double to, QRgb colour = 0xff336699) {
        for (int i = int(std::lround(from * 60)); i < int(std::lround(to * 60)); ++i)
            writer.appendVideo(frameOfColour(colour), kStart + i * kFrame);
    }
    std::vector<double> videoTimes() {
        std::vector<double> times;
        for (const auto& sample : log().video) times.push_back(sample.time);
        return times;
    }
    double largestGap() {
        const auto times = videoTimes();
        double gap = 0;
        for (std::size_t i = 1; i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
        return gap;
    }

    platform::FakeMovieWriterFactory factory;
    ScreenRecordingWriter writer{factory};
};

TEST_F(ScreenRecordingWriterTest, PreparesTheTracksAndBitRateForTheSize) {
    const auto& settings = log().settings;
    EXPECT_EQ(settings.videoBitRate, 30'000'000);
    EXPECT_EQ(settings.keyFrameInterval, 60);
    EXPECT_EQ(settings.fragmentSeconds, 2);
    ASSERT_EQ(settings.audioTracks.size(), 2u);
    EXPECT_EQ(settings.audioTracks[0].channelCount, 2);
    EXPECT_EQ(settings.audioTracks[0].bitRate, 192000);
    EXPECT_EQ(settings.audioTracks[1].channelCount, 1);
    EXPECT_EQ(settings.audioTracks[1].bitRate, 128000);
}

TEST_F(ScreenRecordingWriterTest, PauseInTheMiddleIsCutOutWithoutAGap) {
    grab(0, 3);
    writer.pause(kStart + 3);
    grab(3, 6, 0xffff0000);  // still arriving from the stream during the pause
    writer.resume(kStart + 6);
    grab(6, 10);
    writer.markEnd(kStart + 10);
    const auto result = writer.finish();

    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.sessionStartUptime, kStart);
    EXPECT_NEAR(result.duration, 7.0, kFrame);
    EXPECT_LE(largestGap(), kFrame + 1e-9);
    EXPECT_TRUE(std::none_of(log().video.begin(), log().video.end(), [](const auto& sample) {
        return sample.frame.pixel(0, 0) == 0xffff0000;
    }));
    EXPECT_TRUE(log().finished);
}

TEST_F(ScreenRecordingWriterTest, PauseSendsWhatWasRecordedToTheDiskOnce) {
    writer.pause(kStart - 1);  // before any frame: nothing to write out
    writer.resume(kStart - 0.5);
    grab(0, 3 - kFrame);
    log().ready = false;
    grab(3 - kFrame, 3);  // waits as the pending frame
    log().ready = true;
    writer.pause(kStart + 3);
    writer.pause(kStart + 4);  // already paused
    writer.resume(kStart + 6);
    grab(6, 7);
    writer.pause(kStart + 7);

    const auto& flushes = log().pauseFlushes;
    ASSERT_EQ(flushes.size(), 2u);
    // The frame found busy went in before the movie was written out at the pause.
    EXPECT_DOUBLE_EQ(flushes[0].time, 3.0);
    EXPECT_EQ(flushes[0].videoCount, 180u);
    EXPECT_NEAR(flushes[1].time, 4.0, 1e-9);
    EXPECT_EQ(flushes[1].videoCount, 240u);
}

TEST_F(ScreenRecordingWriterTest, PauseBeforeTheFirstFrameCountsOnlyFromThatFrame) {
    // The pause call, stamped a second before the first frame, arrives after that frame.
    grab(0, 0.01);
    writer.pause(kStart - 1);
    writer.resume(kStart + 5);
    grab(5, 6);
    writer.markEnd(kStart + 6);
    const auto result = writer.finish();
    EXPECT_NEAR(result.duration, 1.0, kFrame);  // 6 s minus the 5 s from the first frame
    EXPECT_LE(largestGap(), kFrame + 1e-9);

    // A pause wholly before the first frame counts nothing.
    ASSERT_TRUE(writer.prepare("/nonexistent/screen.mov", 64, 64, {}));
    writer.pause(kStart - 2);
    writer.resume(kStart - 1);
    grab(0, 2);
    writer.markEnd(kStart + 2);
    EXPECT_NEAR(writer.finish().duration, 2.0, kFrame);
}

TEST_F(ScreenRecordingWriterTest, StillScreenRepeatsTheLastFrameUntilTheStop) {
    grab(0, 5);
    writer.markEnd(kStart + 10);
    const auto result = writer.finish();
    EXPECT_DOUBLE_EQ(result.duration, 10.0);
    ASSERT_GE(log().video.size(), 2u);
    EXPECT_DOUBLE_EQ(log().video.back().time, 10.0);
    EXPECT_EQ(log().video.back().frame, log().video[log().video.size() - 2].frame);
    EXPECT_EQ(log().endTime, 10.0);
}

TEST_F(ScreenRecordingWriterTest, StopWhilePausedEndsAtThePause) {
    grab(0, 4);
    writer.pause(kStart + 4.5);
    grab(4.5, 5);
    writer.markEnd(kStart + 6);
    EXPECT_NEAR(writer.finish().duration, 4.5, 1e-9);
    EXPECT_DOUBLE_EQ(log().video.back().time, 4.5);
}

TEST_F(ScreenRecordingWriterTest, SoundNeverLeadsThePictureAndGoesToItsTrack) {
    writer.appendAudio(tone(kStart - 0.5, 1), ScreenRecordingAudioKind::microphone);
    writer.appendAudio(tone(kStart - 0.5, 2), ScreenRecordingAudioKind::system);
    EXPECT_TRUE(log().audio.empty());

    grab(0, 1);
    writer.appendAudio(tone(kStart + 0.25, 1), ScreenRecordingAudioKind::microphone);
    writer.appendAudio(tone(kStart + 0.5, 2), ScreenRecordingAudioKind::system);
    writer.markEnd(kStart + 0.75);
    writer.appendAudio(tone(kStart + 0.8, 2), ScreenRecordingAudioKind::system);  // after the end
    ASSERT_EQ(log().audio.size(), 2u);
    EXPECT_EQ(log().audio[0].track, 1);
    EXPECT_DOUBLE_EQ(log().audio[0].time, 0.25);
    EXPECT_EQ(log().audio[1].track, 0);
    EXPECT_EQ(log().audio[1].samples.size(), 960u);
}

TEST_F(ScreenRecordingWriterTest, MicrophoneCrackleIsRepairedButSystemSoundIsNot) {
    grab(0, 0.1);
    auto crackled = [] {
        platform::AudioBuffer buffer = tone(kStart + 0.05, 1, 0.0f);
        buffer.samples.resize(4000);
        for (int i = 0; i < 10; ++i) buffer.samples[std::size_t(2000 + i)] = i % 2 ? -0.95f : 0.95f;
        return buffer;
    };
    writer.appendAudio(crackled(), ScreenRecordingAudioKind::microphone);
    writer.appendAudio(crackled(), ScreenRecordingAudioKind::system);
    ASSERT_EQ(log().audio.size(), 2u);
    EXPECT_EQ(log().audio[0].samples[2000], 0.0f);
    EXPECT_EQ(log().audio[1].samples[2000], 0.95f);
}

TEST_F(ScreenRecordingWriterTest, NothingCapturedGivesNoStartAndNoLength) {
    const auto result = writer.finish();
    EXPECT_EQ(result.url, std::filesystem::path("/nonexistent/screen.mov"));
    EXPECT_FALSE(result.sessionStartUptime);
    EXPECT_EQ(result.duration, 0);
    EXPECT_FALSE(result.error);

    // A writer never prepared again reports only nothing.
    const auto idle = writer.finish();
    EXPECT_FALSE(idle.url);
}

TEST_F(ScreenRecordingWriterTest, FailureIsReportedOnceAndLaterBuffersAreDropped) {
    int reports = 0;
    writer.setOnFailure([&](MovieWriteError error) {
        ++reports;
        EXPECT_EQ(error, MovieWriteError::DiskFull);
    });
    grab(0, 1);
    log().failNextAppendWith = MovieWriteError::DiskFull;
    grab(1, 2);
    writer.appendAudio(tone(kStart + 1.5, 2), ScreenRecordingAudioKind::system);
    writer.markEnd(kStart + 3);
    const auto result = writer.finish();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(log().video.size(), 60u);  // what came before stays, nothing after
    EXPECT_TRUE(log().audio.empty());
    EXPECT_EQ(result.error, MovieWriteError::DiskFull);
    EXPECT_NEAR(result.duration, 59 * kFrame, 1e-9);  // no repeated end frame on a failed file
}

TEST_F(ScreenRecordingWriterTest, BusyEncoderDropsAndCountsFrames) {
    grab(0, 0.5);
    log().ready = false;
    grab(0.5, 1);
    log().ready = true;
    grab(1, 1.5);
    writer.markEnd(kStart + 2);
    // Of the 30 frames met by the busy encoder, the newest waits and goes in first when it has
    // room; the 29 before it are dropped.
    EXPECT_EQ(writer.droppedFrameCount(), 29);
    const auto result = writer.finish();
    EXPECT_EQ(result.droppedFrameCount, 29);
    EXPECT_EQ(result.frameCount, 61);  // the repeated end frame not counted
    ASSERT_EQ(log().video.size(), 61u + 1u);  // and the end frame
    EXPECT_NEAR(log().video[30].time, 59 * kFrame, 1e-9);
    EXPECT_NEAR(log().video[31].time, 60 * kFrame, 1e-9);
}

TEST_F(ScreenRecordingWriterTest, TheLastChangeFoundBusyGoesInOnceThereIsRoom) {
    // The screen turns white on a frame the busy encoder can't take, then holds still: no
    // frame follows to carry the change, so the room found at the next sound buffer, or at the
    // finish, must.
    const struct {
        const char* name;
        bool soundComesFirst;
    } cases[] = {{"at the next sound buffer", true}, {"at the finish", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writer.prepare("/nonexistent/screen.mov", 1920, 1080, {.systemAudio = true}));
        grab(0, 0.5);
        log().ready = false;
        writer.appendVideo(frameOfColour(0xffffffff), kStart + 0.5);
        log().ready = true;
        if (c.soundComesFirst) {
            writer.appendAudio(tone(kStart + 0.52, 2), ScreenRecordingAudioKind::system);
            ASSERT_EQ(log().video.size(), 31u);
        }
        writer.markEnd(kStart + 1);
        const auto result = writer.finish();
        EXPECT_EQ(result.droppedFrameCount, 0);
        ASSERT_GE(log().video.size(), 31u);
        EXPECT_EQ(log().video[30].frame.pixel(0, 0), 0xffffffffu);
        EXPECT_NEAR(log().video[30].time, 0.5, 1e-9);
        EXPECT_EQ(log().video.back().frame.pixel(0, 0), 0xffffffffu);  // held to the end
    }
}

TEST_F(ScreenRecordingWriterTest, CancelDeletesTheFile) {
    QTemporaryDir folder;
    const auto file = std::filesystem::path(folder.path().toStdString()) / "screen.mov";
    ASSERT_TRUE(writer.prepare(file, 64, 64, {}));
    std::ofstream(file) << "partial";
    writer.cancel();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(log().cancelled);
}

}  // namespace
}  // namespace recorder
