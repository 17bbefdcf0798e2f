#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Qt>

#include "annotation/editor/StoredBackground.h"
#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/SmartRedaction.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/engine/AnnoDocument.h"
#include "foundation/Uuid.h"

namespace foundation {
class MainThreadPoster;
}
namespace library {
class ScreenshotHistoryStore;
}
namespace platform {
class Defaults;
class ImageCodec;
}

namespace annotation {

// Draws the marks and the look over the picture at `base` and writes the result as a PNG in
// the private temporary folder; runs off the main thread on copies.
using FlattenRenderer = std::function<std::expected<std::filesystem::path, std::string>(
    const std::filesystem::path& base, const AnnoDocument::Snapshot& marks,
    const AnnotationBackgroundSettings& look)>;

// A saved look: its identifier and its stored form.
struct SavedLook {
    foundation::Uuid id;
    StoredBackground background;
};

// What an editor model uses from the rest of the program. Everything given by reference must
// outlive the model.
struct AnnotationEditorServices {
    platform::Defaults& defaults;
    const platform::ImageCodec& codec;
    foundation::MainThreadPoster& poster;
    // Where saves go; without it a save fails.
    library::ScreenshotHistoryStore* history = nullptr;
    // Nothing given: the look's flattening into the private temporary folder.
    FlattenRenderer render;
    // The look last used on an edited screenshot, and the active saved look.
    std::function<std::optional<StoredBackground>()> rememberedLook;
    std::function<std::optional<SavedLook>()> activeSavedLook;
    // Nothing given: a missing built-in wallpaper is found in this copy of the program.
    WallpaperResolver resolveWallpaper;
    // Finds private details for smart redaction; without it a scan finds nothing.
    SensitiveRegionDetector detectSensitiveRegions;
    // Reading, copying and opening for Live Text.
    LiveTextServices liveText;
    // The keys held now; nothing given: the application's keyboard state.
    std::function<Qt::KeyboardModifiers()> modifiers;
    // A monotonic time in seconds and the double-click interval; nothing given: the steady
    // clock and the desktop's setting.
    std::function<double()> uptime;
    std::function<double()> doubleClickInterval;
};

}  // namespace annotation
