#include "platform/CaptureDeviceCatalog.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/PrivateSoundServer.h"
#include "support/ScratchLocations.h"
#include "support/WaitUntil.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(CaptureDeviceCatalogTest, MicrophonesAreTheSourcesThatMonitorNoOutput) {
    const char* json = R"([
        {"name":"out.monitor","description":"Monitor of Speakers","monitor_source":"out",
         "properties":{"device.class":"monitor"}},
        {"name":"usb-mic","description":"USB <b>Microphone</b>","monitor_source":"",
         "properties":{"device.class":"sound"}},
        {"name":"odd.monitor","description":"Still a monitor","monitor_source":"",
         "properties":{"device.class":"monitor"}},
        {"name":"nameless","monitor_source":""},
        {"description":"no name"}
    ])";
    EXPECT_EQ(microphonesFromPactlJson(json),
              (std::vector<CaptureDeviceInfo>{{"usb-mic", "USB <b>Microphone</b>"},
                                              {"nameless", "nameless"}}));
    EXPECT_TRUE(microphonesFromPactlJson("not json").empty());
    EXPECT_TRUE(microphonesFromPactlJson("{}").empty());
    // Values of unexpected types are passed over, never thrown on; an empty name lists nothing.
    EXPECT_EQ(microphonesFromPactlJson(R"([{"name":"mic","description":"","properties":{"device.class":5}},
                                            {"name":"","description":"Empty"},
                                            {"name":"array","description":["x"],"properties":[]}])"),
              (std::vector<CaptureDeviceInfo>{{"mic", "mic"}, {"array", "array"}}));
}

TEST(CaptureDeviceCatalogTest, DevicesAreFoundByTheirExactIdOfTheirOwnKind) {
    struct Listed final : CaptureDeviceCatalog {
        std::vector<CaptureDeviceInfo> availableCameras() const override {
            ++asked;
            return {{"", "Nameless camera"}, {"usb-cam", "USB Camera"}};
        }
        std::vector<CaptureDeviceInfo> availableMicrophones() const override {
            ++asked;
            return {{"usb-mic", "USB Microphone"}};
        }
        mutable int asked = 0;
    } listed;

    EXPECT_EQ(cameraDevice(listed, "usb-cam"), (CaptureDeviceInfo{"usb-cam", "USB Camera"}));
    EXPECT_EQ(microphoneDevice(listed, "usb-mic"), (CaptureDeviceInfo{"usb-mic", "USB Microphone"}));
    EXPECT_EQ(cameraDevice(listed, "usb-mic"), std::nullopt);
    EXPECT_EQ(microphoneDevice(listed, "usb-cam"), std::nullopt);
    EXPECT_EQ(cameraDevice(listed, "USB-CAM"), std::nullopt);
    EXPECT_EQ(listed.asked, 5);
    // Nothing chosen is never a device, not even one the system lists without an id.
    EXPECT_EQ(cameraDevice(listed, ""), std::nullopt);
    EXPECT_EQ(listed.asked, 5);
}

TEST(CaptureDeviceCatalogTest, ListsThePrivateServersMicrophoneAndNoMonitor) {
    foundation::testsupport::ScratchLocations scratch;
    const auto catalog = makeSystemCaptureDeviceCatalog();
    testing_support::PrivateSoundServer server;
    ASSERT_TRUE(server.running()) << "pulseaudio did not start";
    // Its modules may still be loading once it takes connections.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !catalog->availableMicrophones().empty(); }, std::chrono::seconds(5)));
    const auto microphones = catalog->availableMicrophones();
    ASSERT_EQ(microphones.size(), 1u);
    EXPECT_EQ(microphones[0].uniqueID, "testmic");
}

TEST(CaptureDeviceCatalogTest, CamerasAreVideoCaptureNodes) {
    // The test machines have no camera: the list is empty, and never a node that can't capture.
    const auto cameras = makeSystemCaptureDeviceCatalog()->availableCameras();
    for (const auto& camera : cameras) EXPECT_FALSE(camera.uniqueID.empty());
    if (!fs::exists("/dev/video0")) { EXPECT_TRUE(cameras.empty()); }
}

}  // namespace
}  // namespace platform
