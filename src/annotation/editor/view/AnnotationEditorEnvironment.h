#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "annotation/editor/AnnotationEditorServices.h"
#include "notch/NotchNotice.h"

class QWidget;

namespace motion {
class ScreenshotMotionSession;
}

namespace library {
class ScreenshotExport;
}
namespace platform {
class Pasteboard;
class Workspace;
}  // namespace platform
namespace preview {
class CloudUploadLink;
}

namespace annotation {

class AnnotationBackgroundPresetStore;
class AnnotationWallpaperStore;

// What the screenshot editor windows use from the rest of the program, made once by the app.
// Everything given by reference outlives every window.
struct AnnotationEditorEnvironment {
    // Each window's model is made with a copy of these.
    AnnotationEditorServices modelServices;
    const library::ScreenshotExport& exporter;
    preview::CloudUploadLink& uploader;
    platform::Workspace& workspace;
    platform::Pasteboard& pasteboard;
    std::function<void(notch::NotchNotice)> showNotice;
    // A preview card showing `file` takes its new picture again (and is added when missing
    // and asked).
    std::function<void(const std::filesystem::path& file, bool addingIfMissing)> refreshPreviewItem;
    // Brings up the Library.
    std::function<void()> openLibrary;
    // Asks for a picture file for the backdrop; none when the user cancels. Nothing given: a
    // file dialog.
    std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseBackdropImage;
    // The saved looks and the user's recent backdrop pictures, shared by every window; a window
    // given no saved-look store keeps one of its own.
    AnnotationBackgroundPresetStore* lookPresets = nullptr;
    AnnotationWallpaperStore* wallpapers = nullptr;
    // Makes the Motion session of a window, the first time it turns to Motion. Nothing given:
    // Motion stays off.
    std::function<std::unique_ptr<motion::ScreenshotMotionSession>()> makeMotionSession;
};

}  // namespace annotation
