#include "recorder/MicrophonePreview.h"

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "platform/CaptureDeviceCatalog.h"
#include "platform/linux/PulseAudioCapture.h"
#include "recorder/RecordingAudioMeter.h"
#include "support/PrivateSoundServer.h"
#include "support/WaitUntil.h"

namespace recorder {
namespace {

using namespace std::chrono_literals;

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

}  // namespace
}  // namespace recorder
