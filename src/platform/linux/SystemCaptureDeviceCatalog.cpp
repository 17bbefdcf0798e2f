#include "platform/CaptureDeviceCatalog.h"

#include <filesystem>
#include <map>
#include <set>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

#include "foundation/FileOps.h"
#include "foundation/Json.h"
#include "platform/CameraCapture.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr int kPactlTimeoutMs = 2000;

// The card name of a V4L2 node that captures video, else nothing.
std::optional<std::string> videoCaptureName(const fs::path& node) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    v4l2_capability caps{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!queried) return std::nullopt;
    const std::uint32_t device = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps
                                                                            : caps.capabilities;
    if (!(device & V4L2_CAP_VIDEO_CAPTURE)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(caps.card),
                       strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
}

class SystemCaptureDeviceCatalog final : public CaptureDeviceCatalog {
public:
    std::vector<CaptureDeviceInfo> availableCameras() const override {
        std::vector<CaptureDeviceInfo> cameras;
        std::set<fs::path> named;
        std::error_code error;
        // Stable names first: they survive re-plugging and a change of port.
        std::map<std::string, fs::path> byID;
        for (const auto& entry : foundation::folderEntries("/dev/v4l/by-id")) {
            byID[entry.path().filename().string()] = entry.path();
        }
        for (const auto& [name, link] : byID) {
            const fs::path node = fs::canonical(link, error);
            if (error) continue;
            if (auto card = videoCaptureName(node)) {
                cameras.push_back({name, *card});
                named.insert(node);
            }
        }
        std::set<fs::path> nodes;
        for (const auto& entry : foundation::folderEntries("/dev")) {
            if (entry.path().filename().string().starts_with("video")) nodes.insert(entry.path());
        }
        for (const auto& node : nodes) {
            if (named.contains(node)) continue;
            if (auto card = videoCaptureName(node)) cameras.push_back({node.string(), *card});
        }
        if (isTestPatternCameraEnabled()) {
            cameras.push_back({std::string(kTestPatternCameraID), std::string(kTestPatternCameraName)});
        }
        return cameras;
    }

    std::vector<CaptureDeviceInfo> availableMicrophones() const override {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("--format=json"), QStringLiteral("list"),
                                              QStringLiteral("sources")});
        if (!pactl.waitForFinished(kPactlTimeoutMs) || pactl.exitCode() != 0) {
            pactl.kill();
            pactl.waitForFinished(100);
            return {};
        }
        const QByteArray output = pactl.readAllStandardOutput();
        return microphonesFromPactlJson(std::string_view(output.constData(), output.size()));
    }
};

}  // namespace

std::vector<CaptureDeviceInfo> microphonesFromPactlJson(std::string_view json) {
    const auto parsed = foundation::json::Value::parse(json, nullptr, false);
    if (!parsed.is_array()) return {};
    std::vector<CaptureDeviceInfo> microphones;
    for (const auto& source : parsed) {
        if (!source.is_object() || !source.contains("name") || !source["name"].is_string()) continue;
        // A monitor source plays back what an output plays: that is system sound, not a
        // microphone.
        const auto monitorOf = source.value("monitor_source", foundation::json::Value());
        if (monitorOf.is_string() && !monitorOf.get<std::string>().empty()) continue;
        const auto properties = source.value("properties", foundation::json::Value::object());
        // Compared as a JSON value: a class of another type is simply not "monitor".
        if (properties.is_object() && properties.contains("device.class") &&
            properties["device.class"] == "monitor") {
            continue;
        }
        const std::string name = source["name"].get<std::string>();
        if (name.empty()) continue;
        const auto description = source.value("description", foundation::json::Value());
        const bool described = description.is_string() && !description.get<std::string>().empty();
        microphones.push_back({name, described ? description.get<std::string>() : name});
    }
    return microphones;
}

std::unique_ptr<CaptureDeviceCatalog> makeSystemCaptureDeviceCatalog() {
    return std::make_unique<SystemCaptureDeviceCatalog>();
}

}  // namespace platform
