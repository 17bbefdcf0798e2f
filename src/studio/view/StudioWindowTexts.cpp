#include "studio/view/StudioWindowTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QUrl>

#include "ui/ReadoutTexts.h"

namespace studio {

std::string studioClockText(double seconds) { return ui::paddedClockText(seconds); }

std::optional<std::string> studioBreadcrumbDetail(bool isLoaded, double duration, bool hasUnsavedChanges,
                                                  bool hasNoSavedEdit) {
    if (!isLoaded) return std::nullopt;
    std::string detail = studioClockText(duration);
    if (hasUnsavedChanges) return detail + " \u00B7 Edited";
    if (hasNoSavedEdit) return detail;
    return detail + " \u00B7 Saved";
}

std::string studioWindowTitle(const std::string& title, bool hasUnsavedChanges) {
    // A window that has no recording's title yet takes the window kind's own.
    const std::string shown = title.empty() ? std::string(kStudioSceneTitle) : title;
    return hasUnsavedChanges ? shown + " - Edited" : shown;
}

std::string studioPercentText(double progress) {
    const double scaled = progress * 100;
    if (!std::isfinite(scaled)) return "0%";
    return std::to_string(std::llround(scaled)) + "%";
}

std::string studioFolderGoneDetail(const std::string& title) {
    return "The folder of \u201C" + title +
           "\u201D was moved or deleted outside Kestrel Capture, so the edits made here can't be saved "
           "and the recording can't be exported. The Library no longer lists it.";
}

bool isOpenableShareLink(const std::string& link) {
    const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

std::string exportedFileHelp(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".gif" ? "Show the GIF in Files" : "Show the video in Files";
}

std::map<foundation::Uuid, std::string> clipCameraLabels(const PieceLookTable& looks) {
    std::map<foundation::Uuid, std::string> labels;
    for (const auto& [id, look] : looks) {
        if (!look.camera) continue;
        if (!look.camera->isVisible) {
            labels[id] = "No camera";
            continue;
        }
        switch (look.camera->layout) {
        case RecordingCameraLayout::bubble: labels[id] = "Circle"; break;
        case RecordingCameraLayout::portrait: labels[id] = "Portrait"; break;
        case RecordingCameraLayout::wide: labels[id] = "Wide"; break;
        case RecordingCameraLayout::camera: labels[id] = "Camera"; break;
        case RecordingCameraLayout::split: labels[id] = "Split"; break;
        case RecordingCameraLayout::beside: labels[id] = "Beside"; break;
        case RecordingCameraLayout::cutout: labels[id] = "Pop Out"; break;
        }
    }
    return labels;
}

}  // namespace studio
