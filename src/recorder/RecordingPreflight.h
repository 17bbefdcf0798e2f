#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "notch/NotchNotice.h"

namespace platform {
class CaptureDeviceCatalog;
class Defaults;
}  // namespace platform

namespace recorder {

// What the next recording records besides the screen. `warnings` is filled by validation
// only: one sentence per dropped input, the microphone's first.
struct RecordingInputs {
    bool includesSystemAudio = false;
    std::optional<std::string> microphoneDeviceID;
    std::optional<std::string> cameraDeviceID;
    std::vector<std::string> warnings;

    bool operator==(const RecordingInputs&) const = default;
};

// Whether a recording's footage reached the disk, for the alert after a finish.
enum class FootageState { saved, notSaved };

// The modal alerts around a recording. The app shows them with message boxes; tests record.
class RecordingAlerts {
public:
    virtual ~RecordingAlerts() = default;
    // "Couldn't start the recording" with the error's sentence.
    virtual void showStartFailureAlert(const std::string& description) = 0;
    // After a finish that did not save everything; `message` is the informative text.
    virtual void showSaveFailureAlert(const std::string& message, FootageState footage) = 0;
};

// The checks and messages around every recording: the inputs it may use, the warning of what
// was dropped, the disk-space estimate and the alerts. Main thread only.
class RecordingPreflight {
public:
    virtual ~RecordingPreflight() = default;
    // The inputs the settings choose (no warnings).
    [[nodiscard]] virtual RecordingInputs currentRecordingInputs() const = 0;
    // Drops a microphone or camera that is gone or not allowed, clears its setting and says so.
    [[nodiscard]] virtual RecordingInputs validateRecordingInputs(RecordingInputs inputs) = 0;
    // The notice listing dropped inputs; nothing for an empty list.
    virtual void showInputWarnings(const std::vector<std::string>& warnings) = 0;
    // The notice when fewer than 15 minutes of movie at `bitrate` bits per second fit beside
    // `movieURL`.
    virtual void warnIfDiskIsNearlyFull(const std::filesystem::path& movieURL,
                                        std::int64_t bitrate) = 0;
    virtual void showStartFailureAlert(const std::string& description) = 0;
    virtual void showSaveFailureAlert(const std::string& message, FootageState footage) = 0;
    // The one request for the input-monitoring permission after a recording.
    virtual void requestInputMonitoringOnce() = 0;
};

// Whole minutes of movie at `bitrate` that fit in `availableBytes`, a quarter kept in reserve.
[[nodiscard]] std::int64_t recordableMinutes(std::uint64_t availableBytes, std::int64_t bitrate);
// The disk notice for that many minutes, or none when more than 14 fit.
[[nodiscard]] std::optional<notch::NotchNotice> diskSpaceNotice(std::int64_t minutes);
// The notice for dropped inputs, or none when there are none.
[[nodiscard]] std::optional<notch::NotchNotice> inputWarningsNotice(
    const std::vector<std::string>& warnings);
// The sentence for a camera that did not start; the recording goes on without it.
inline constexpr std::string_view kCameraStartWarning =
    "The selected camera could not start. The screen and selected audio will still be recorded.";

// Bytes free for the user on the volume holding `folder` (statvfs); none when unreadable.
[[nodiscard]] std::optional<std::uint64_t> availableDiskBytes(const std::filesystem::path& folder);

// The checks on the desktop: settings in the defaults, devices from the catalogue, notices
// through `postNotice`, alerts through `alerts`. X11 asks nobody for the microphone, the camera
// or input events, so every present device is allowed and nothing is ever requested.
class RecordingPreflightChecks final : public RecordingPreflight {
public:
    struct Services {
        platform::Defaults& defaults;
        const platform::CaptureDeviceCatalog* devices = nullptr;  // none: every device is gone
        std::function<void(notch::NotchNotice)> postNotice;
        RecordingAlerts& alerts;
        // Free bytes beside a folder; statvfs unless a test says otherwise.
        std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace =
            availableDiskBytes;
        // Whether an input may be used; every device may on X11.
        std::function<bool(bool isCamera)> ensureAccess = [](bool) { return true; };
    };

    explicit RecordingPreflightChecks(Services services);

    [[nodiscard]] RecordingInputs currentRecordingInputs() const override;
    [[nodiscard]] RecordingInputs validateRecordingInputs(RecordingInputs inputs) override;
    void showInputWarnings(const std::vector<std::string>& warnings) override;
    void warnIfDiskIsNearlyFull(const std::filesystem::path& movieURL,
                                std::int64_t bitrate) override;
    void showStartFailureAlert(const std::string& description) override;
    void showSaveFailureAlert(const std::string& message, FootageState footage) override;
    void requestInputMonitoringOnce() override;

private:
    Services m_services;
};

}  // namespace recorder
