#include "recorder/RecordingPreflight.h"

#include <gtest/gtest.h>

#include "platform/CaptureDeviceCatalog.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace recorder {
namespace {

class ListedDevices final : public platform::CaptureDeviceCatalog {
public:
    std::vector<platform::CaptureDeviceInfo> availableCameras() const override {
        ++lookups;
        return cameras;
    }
    std::vector<platform::CaptureDeviceInfo> availableMicrophones() const override {
        ++lookups;
        return microphones;
    }
    std::vector<platform::CaptureDeviceInfo> cameras, microphones;
    mutable int lookups = 0;
};

class NoAlerts final : public RecordingAlerts {
public:
    void showStartFailureAlert(const std::string&) override {}
    void showSaveFailureAlert(const std::string&, FootageState) override {}
};

TEST(RecordingPreflightTest, DiskNoticeNamesTheWholeMinutesLeft) {
    constexpr std::int64_t rate = 30'000'000;
    const double bytesPerMinute = rate * 0.125 * 60 * 1.25;
    const struct {
        const char* name;
        double minutes;
        std::optional<std::string> detail;
    } cases[] = {
        {"exactly 15 minutes", 15, std::nullopt},
        {"just under 15", 14.99, "There's room for about 14 min of recording. Free up space for a longer one."},
        {"one minute", 1, "There's room for about 1 min of recording. Free up space for a longer one."},
        {"half a minute", 0.5, "There's room for less than a minute of recording. Free up some space."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = static_cast<std::uint64_t>(c.minutes * bytesPerMinute);
        const auto notice = diskSpaceNotice(recordableMinutes(bytes, rate));
        ASSERT_EQ(notice.has_value(), c.detail.has_value());
        if (!notice) continue;
        EXPECT_EQ(notice->detail, c.detail);
        EXPECT_EQ(notice->title, "Your disk is almost full");
        EXPECT_EQ(notice->symbol, "internaldrive");
        EXPECT_EQ(notice->detailLines, 2);
        EXPECT_EQ(notice->duration, std::chrono::duration<double>(6));
    }
    // The threshold at 30 Mb/s: 4,218,750,000 bytes.
    EXPECT_EQ(recordableMinutes(4'218'750'000, rate), 15);
    EXPECT_EQ(recordableMinutes(4'218'749'999, rate), 14);
}

TEST(RecordingPreflightTest, GoneOrRefusedDevicesAreDroppedClearedAndNamedOnce) {
    platform::Defaults defaults;
    settings::write(defaults, settings::recordingMicrophoneDevice, std::string("unplugged"));
    settings::write(defaults, settings::recordingCameraDevice, std::string("cam-1"));
    settings::write(defaults, settings::recordingSystemAudio, false);
    ListedDevices devices;
    devices.cameras = {{"cam-1", "Camera"}};
    NoAlerts alerts;
    std::vector<notch::NotchNotice> notices;
    std::vector<bool> asked;
    RecordingPreflightChecks checks({
        .defaults = defaults,
        .devices = &devices,
        .postNotice = [&](notch::NotchNotice notice) { notices.push_back(std::move(notice)); },
        .alerts = alerts,
        .ensureAccess =
            [&](bool isCamera) {
                asked.push_back(isCamera);
                return !isCamera;  // the camera is refused
            },
    });

    const RecordingInputs chosen = checks.currentRecordingInputs();
    EXPECT_EQ(chosen, (RecordingInputs{.includesSystemAudio = false,
                                       .microphoneDeviceID = "unplugged",
                                       .cameraDeviceID = "cam-1"}));
    const RecordingInputs checked = checks.validateRecordingInputs(chosen);
    EXPECT_FALSE(checked.microphoneDeviceID);
    EXPECT_FALSE(checked.cameraDeviceID);
    EXPECT_EQ(asked, std::vector<bool>({true}));  // a missing device is never asked for
    EXPECT_EQ(settings::read(defaults, settings::recordingMicrophoneDevice), "");
    EXPECT_EQ(settings::read(defaults, settings::recordingCameraDevice), "");

    checks.showInputWarnings(checked.warnings);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Recording without some inputs");
    EXPECT_EQ(notices[0].detail,
              "The selected microphone is no longer available, so it was turned off. Camera access "
              "is not allowed, so this recording will not include a camera bubble.");

    // Empty settings now mean no device: no lookup, no question, no warning.
    devices.lookups = 0;
    const RecordingInputs again = checks.validateRecordingInputs(checks.currentRecordingInputs());
    EXPECT_TRUE(again.warnings.empty());
    EXPECT_EQ(devices.lookups, 0);
    checks.showInputWarnings(again.warnings);
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace recorder
