#pragma once

#include <memory>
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

// Microphones: the PulseAudio sources that are not the monitor of an output (id: the source
// name). Cameras: V4L2 video capture nodes (id: the /dev/v4l/by-id name, else the node).
std::unique_ptr<CaptureDeviceCatalog> makeSystemCaptureDeviceCatalog();

// The microphones in `pactl --format=json list sources` output; empty for anything else.
std::vector<CaptureDeviceInfo> microphonesFromPactlJson(std::string_view json);

}  // namespace platform
