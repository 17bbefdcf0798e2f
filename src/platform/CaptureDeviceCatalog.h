#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A camera or microphone that a recording can take: `uniqueID` stays the same across runs
// and re-plugging (what the settings store); `localizedName` is the system's name for it,
// plain text.
struct CaptureDeviceInfo {
    std::string uniqueID;
    std::string localizedName;

    bool operator==(const CaptureDeviceInfo&) const = default;
};

// The cameras and microphones present now, in the order the system lists them. Each call
// asks the system again; it may block for a few milliseconds. Any thread.
class CaptureDeviceCatalog {
public:
    virtual ~CaptureDeviceCatalog() = default;
    [[nodiscard]] virtual std::vector<CaptureDeviceInfo> availableCameras() const = 0;
    [[nodiscard]] virtual std::vector<CaptureDeviceInfo> availableMicrophones() const = 0;
};

// The camera, or the microphone, whose id is exactly `uniqueID`, asked of the system now; none
// when it is not connected. An empty id (nothing chosen) is never asked about and never matches.
inline std::optional<CaptureDeviceInfo> captureDevice(
    std::string_view uniqueID, std::vector<CaptureDeviceInfo> (CaptureDeviceCatalog::*list)() const,
    const CaptureDeviceCatalog& catalog) {
    if (uniqueID.empty()) return std::nullopt;
    const std::vector<CaptureDeviceInfo> devices = (catalog.*list)();
    const auto found = std::ranges::find(devices, uniqueID, &CaptureDeviceInfo::uniqueID);
    if (found == devices.end()) return std::nullopt;
    return *found;
}
inline std::optional<CaptureDeviceInfo> cameraDevice(const CaptureDeviceCatalog& catalog,
                                                     std::string_view uniqueID) {
    return captureDevice(uniqueID, &CaptureDeviceCatalog::availableCameras, catalog);
}
inline std::optional<CaptureDeviceInfo> microphoneDevice(const CaptureDeviceCatalog& catalog,
                                                         std::string_view uniqueID) {
    return captureDevice(uniqueID, &CaptureDeviceCatalog::availableMicrophones, catalog);
}

// Microphones: the PulseAudio sources that are not the monitor of an output (id: the source
// name). Cameras: V4L2 video capture nodes (id: the /dev/v4l/by-id name, else the node).
std::unique_ptr<CaptureDeviceCatalog> makeSystemCaptureDeviceCatalog();

// The microphones in `pactl --format=json list sources` output; empty for anything else.
std::vector<CaptureDeviceInfo> microphonesFromPactlJson(std::string_view json);

}  // namespace platform
