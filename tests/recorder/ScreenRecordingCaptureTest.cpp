#include "recorder/ScreenRecordingCapture.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeScreenFrameStream.h"

namespace recorder {
namespace {

using Kind = ScreenRecordingCaptureTarget::Kind;

ScreenRecordingCaptureTarget areaTarget(bool systemAudio, std::optional<std::string> microphone)
{
    ScreenRecordingCaptureTarget target;
    target.kind = Kind::area;
    target.displayID = 9;
    target.width = 1280;
    target.height = 720;
    target.grabRect = QRectF(100, 50, 1280, 720);
    target.capturesSystemAudio = systemAudio;
    target.microphoneDeviceID = std::move(microphone);
    return target;
}

class ScreenRecordingCaptureTest : public ::testing::Test {
protected:

    platform::FakeScreenFrameStream stream;
    platform::FakeAudioCapture system, microphone;
    ScreenRecordingCapture capture{stream, system, microphone};
};

TEST_F(ScreenRecordingCaptureTest, StartsOnlyTheSoundTheTargetAsksFor)
{
    ASSERT_TRUE(capture.start(areaTarget(false, std::nullopt)));
    ASSERT_EQ(stream.starts.size(), 1u);
    EXPECT_EQ(stream.starts[0].displayID, 9u);
    EXPECT_EQ(stream.starts[0].area, QRectF(100, 50, 1280, 720));
    EXPECT_EQ(stream.starts[0].pixelSize, QSize(1280, 720));
    EXPECT_EQ(stream.starts[0].maximumFrameRate, 60);
    EXPECT_TRUE(system.starts.empty());
    EXPECT_TRUE(microphone.starts.empty());
    capture.stop();
    capture.stop();  // the second does nothing
    EXPECT_EQ(stream.stopCount, 1);

    ASSERT_TRUE(capture.start(areaTarget(false, "testmic")));
    EXPECT_TRUE(system.starts.empty());
    ASSERT_EQ(microphone.starts.size(), 1u);
    EXPECT_EQ(microphone.starts[0].microphoneID, "testmic");
    EXPECT_EQ(microphone.starts[0].channelCount, 1);
    EXPECT_FALSE(capture.streamHasAudio());
    EXPECT_TRUE(capture.streamHasMicrophone());
    capture.stop();
    EXPECT_EQ(microphone.stopCount, 1);
    EXPECT_EQ(system.stopCount, 0);
}

TEST_F(ScreenRecordingCaptureTest, FailedStartLeavesNothingRunning)
{
    stream.failStartWith = platform::CaptureError::displayUnavailable;
    EXPECT_EQ(capture.start(areaTarget(true, "mic")).error(),
              ScreenRecordingCaptureError::displayUnavailable);
    EXPECT_FALSE(capture.isRunning());
    capture.stop();
    EXPECT_EQ(stream.stopCount, 0);

    stream.failStartWith.reset();
    microphone.failStartWith = platform::AudioCaptureError::DeviceUnavailable;
    EXPECT_EQ(capture.start(areaTarget(true, "gone")).error(),
              ScreenRecordingCaptureError::microphoneUnavailable);
    EXPECT_FALSE(stream.isRunning());
    EXPECT_FALSE(system.isRunning());
}

TEST_F(ScreenRecordingCaptureTest, RoutesFramesAndSoundByKindAndReportsOneError)
{
    int frames = 0;
    std::vector<ScreenRecordingAudioKind> kinds;
    std::vector<ScreenRecordingCaptureError> errors;
    capture.onVideoFrame = [&](const platform::ScreenFrame&) { ++frames; };
    capture.onAudioSample = [&](platform::AudioBuffer, ScreenRecordingAudioKind kind) {
        kinds.push_back(kind);
    };
    capture.onError = [&](ScreenRecordingCaptureError error) { errors.push_back(error); };
    ASSERT_TRUE(capture.start(areaTarget(true, "mic")));
    stream.deliver({});
    system.deliver({});
    microphone.deliver({});
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(kinds, (std::vector{ScreenRecordingAudioKind::system,
                                  ScreenRecordingAudioKind::microphone}));
    system.fail(platform::AudioCaptureError::Failed);
    stream.fail(platform::CaptureError::windowUnavailable);
    EXPECT_EQ(errors, std::vector{ScreenRecordingCaptureError::audioFailed});
}

// The sound starts first; the picture starts only when asked.
TEST_F(ScreenRecordingCaptureTest, TheSoundStartsFirstAndThePictureWhenAsked)
{
    ASSERT_TRUE(capture.startSound(areaTarget(true, "mic")));
    EXPECT_TRUE(stream.starts.empty());
    EXPECT_TRUE(system.isRunning());
    EXPECT_TRUE(microphone.isRunning());
    ASSERT_TRUE(capture.startPicture(areaTarget(true, "mic")));
    EXPECT_EQ(stream.starts.size(), 1u);
    capture.stop();
    EXPECT_FALSE(stream.isRunning());
    EXPECT_FALSE(system.isRunning());

    // A stop before the picture stops the sound alone.
    ASSERT_TRUE(capture.startSound(areaTarget(false, "mic")));
    capture.stop();
    EXPECT_FALSE(microphone.isRunning());
    EXPECT_EQ(stream.stopCount, 1);
}

}  // namespace
}  // namespace recorder
