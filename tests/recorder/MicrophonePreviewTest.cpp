#include "recorder/MicrophonePreview.h"

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "platform/CaptureDeviceCatalog.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/linux/PulseAudioCapture.h"
#include "recorder/RecordingAudioMeter.h"
#include "support/PrivateSoundServer.h"
#include "support/WaitUntil.h"

namespace recorder {
namespace {

using namespace std::chrono_literals;

// One microphone, "mic", plugged in.
class OneMicrophone final : public platform::CaptureDeviceCatalog {
public:
    std::vector<platform::CaptureDeviceInfo> availableCameras() const override { return {}; }
    std::vector<platform::CaptureDeviceInfo> availableMicrophones() const override {
        return {{.uniqueID = "mic", .localizedName = "Microphone"}};
    }
};

class MicrophonePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << "pulseaudio could not start here";
    }
    bool heard() const { return meter.reading().level > 0.5f; }

    testing_support::PrivateSoundServer server;
    foundation::SystemClock clock;
    RecordingAudioMeter meter{clock};
    platform::PulseAudioCapture capture;
    std::unique_ptr<platform::CaptureDeviceCatalog> devices = platform::makeSystemCaptureDeviceCatalog();
    MicrophonePreview preview{capture, meter, devices.get()};
};

TEST_F(MicrophonePreviewTest, TheTestMicrophonesToneMovesTheMeterAndAnEmptyIdStopsIt) {
    preview.start(std::string("testmic"));
    preview.start(std::string("testmic"));  // the same microphone keeps its session
    preview.waitForChanges();
    server.play(testing_support::PrivateSoundServer::tone(1.0, 0.5f));
    EXPECT_TRUE(testing_support::waitUntil([&] { return heard(); }, 10s));

    preview.start(std::string());
    preview.waitForChanges();
    EXPECT_EQ(meter.reading().level, 0.0f);
    server.play(testing_support::PrivateSoundServer::tone(0.5, 0.5f));
    // The tone plays into nobody: the capture is gone, so the meter stays where the stop left it.
    EXPECT_FALSE(testing_support::waitUntil([&] { return heard(); }, 1s));
}

TEST_F(MicrophonePreviewTest, AnUnpluggedMicrophoneLeavesThePreviewStopped) {
    preview.start(std::string("unplugged"));
    preview.waitForChanges();
    server.play(testing_support::PrivateSoundServer::tone(0.5, 0.5f));
    EXPECT_FALSE(testing_support::waitUntil([&] { return heard(); }, 1s));
}

// A microphone that fails while it is listened to (unplugged, the sound server restarted) leaves
// the preview stopped with its meter at rest, and picking it again listens to it afresh.
TEST(MicrophonePreviewFailureTest, AFailedMicrophoneStopsThePreviewAndPickingItAgainRestartsIt) {
    foundation::FakeClock clock;
    RecordingAudioMeter meter{clock};
    platform::FakeAudioCapture capture;
    OneMicrophone devices;
    MicrophonePreview preview{capture, meter, &devices};

    preview.start(std::string("mic"));
    preview.waitForChanges();
    ASSERT_TRUE(capture.isRunning());
    capture.deliver({.samples = {0.8f, -0.8f}});
    EXPECT_GT(meter.reading().level, 0.5f);

    capture.fail(platform::AudioCaptureError::Failed);
    preview.waitForChanges();
    EXPECT_EQ(meter.reading().level, 0.0f);

    preview.start(std::string("mic"));
    preview.waitForChanges();
    EXPECT_EQ(capture.starts.size(), 2u);
    EXPECT_TRUE(capture.isRunning());
    capture.deliver({.samples = {0.8f, -0.8f}});
    EXPECT_GT(meter.reading().level, 0.5f);
}

}  // namespace
}  // namespace recorder
