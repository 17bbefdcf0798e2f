#include "recorder/RecordingPreflight.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/CaptureDeviceCatalog.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace recorder {

namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace

std::int64_t recordableMinutes(std::uint64_t availableBytes, std::int64_t bitrate) {
    if (bitrate <= 0) return 0;
    const double bytesPerMinute = static_cast<double>(bitrate) * 0.125 * 60;
    const double minutes = static_cast<double>(availableBytes) / (bytesPerMinute * 1.25);
    return static_cast<std::int64_t>(std::trunc(minutes));
}

std::optional<notch::NotchNotice> diskSpaceNotice(std::int64_t minutes) {
    if (minutes > 14) return std::nullopt;
    const std::string detail =
        minutes < 1 ? "There's room for less than a minute of recording. Free up some space."
                    : "There's room for about " + std::to_string(minutes) +
                          " min of recording. Free up space for a longer one.";
    return notch::NotchNotice{
        .symbol = "internaldrive",
        .title = "Your disk is almost full",
        .detail = detail,
        .detailLines = 2,  // how much room is left is read whole
        .duration = std::chrono::duration<double>(6),
    };
}

std::optional<notch::NotchNotice> inputWarningsNotice(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return std::nullopt;
    std::string detail;
    for (const auto& warning : warnings) {
        if (!detail.empty()) detail += ' ';
        detail += warning;
    }
    return notch::NotchNotice{
        .symbol = "exclamationmark.triangle",
        .title = "Recording without some inputs",
        .detail = detail,
        .duration = std::chrono::duration<double>(5),
    };
}

std::optional<std::uint64_t> availableDiskBytes(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

RecordingPreflightChecks::RecordingPreflightChecks(Services services)
    : m_services(std::move(services)) {}

RecordingInputs RecordingPreflightChecks::currentRecordingInputs() const {
    const auto& defaults = m_services.defaults;
    return {
        .includesSystemAudio = settings::read(defaults, settings::recordingSystemAudio),
        .microphoneDeviceID = nonEmpty(settings::read(defaults, settings::recordingMicrophoneDevice)),
        .cameraDeviceID = nonEmpty(settings::read(defaults, settings::recordingCameraDevice)),
    };
}

RecordingInputs RecordingPreflightChecks::validateRecordingInputs(RecordingInputs inputs) {
    inputs.warnings.clear();
    struct Check {
        std::optional<std::string>& id;
        const settings::TextSetting& setting;
        bool isCamera;
        const char* goneText;
        const char* refusedText;
    };
    const Check checks[] = {
        {inputs.microphoneDeviceID, settings::recordingMicrophoneDevice, false,
         "The selected microphone is no longer available, so it was turned off.",
         "Microphone access is not allowed, so this recording will not include narration."},
        {inputs.cameraDeviceID, settings::recordingCameraDevice, true,
         "The selected camera is no longer available, so it was turned off.",
         "Camera access is not allowed, so this recording will not include a camera bubble."},
    };
    for (const Check& check : checks) {
        check.id = nonEmpty(check.id);
        if (!check.id) continue;
        const auto* devices = m_services.devices;
        const bool present = devices && (check.isCamera ? platform::cameraDevice(*devices, *check.id)
                                                        : platform::microphoneDevice(*devices, *check.id));
        const char* warning = nullptr;
        if (!present) {
            warning = check.goneText;
        } else if (!m_services.ensureAccess(check.isCamera)) {
            warning = check.refusedText;
        }
        if (!warning) continue;
        settings::write(m_services.defaults, check.setting, std::string());
        check.id.reset();
        inputs.warnings.emplace_back(warning);
    }
    return inputs;
}

void RecordingPreflightChecks::showInputWarnings(const std::vector<std::string>& warnings) {
    if (auto notice = inputWarningsNotice(warnings); notice && m_services.postNotice) {
        m_services.postNotice(std::move(*notice));
    }
}

void RecordingPreflightChecks::warnIfDiskIsNearlyFull(const std::filesystem::path& movieURL,
                                                      std::int64_t bitrate) {
    if (!m_services.freeSpace) return;
    const auto available = m_services.freeSpace(movieURL.parent_path());
    if (!available) return;
    if (auto notice = diskSpaceNotice(recordableMinutes(*available, bitrate));
        notice && m_services.postNotice) {
        m_services.postNotice(std::move(*notice));
    }
}

void RecordingPreflightChecks::showStartFailureAlert(const std::string& description) {
    m_services.alerts.showStartFailureAlert(description);
}

void RecordingPreflightChecks::showSaveFailureAlert(const std::string& message,
                                                    FootageState footage) {
    m_services.alerts.showSaveFailureAlert(message, footage);
}

void RecordingPreflightChecks::requestInputMonitoringOnce() {
    // XInput 2 hands every client the input events: access is always there, so the request
    // is never made and the asked flag never set.
}

}  // namespace recorder
