#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ImageCodec.h"

namespace preview {

namespace fs = std::filesystem;

// What the card model needs of the windows around it. The view side (panel presenter, Quick
// Look presenter, dialogs) implements these and hands them to the model; the model never
// includes a widget. All calls come on the main thread.

// The Quick Look panel.
class QuickLookLink {
public:
    virtual ~QuickLookLink() = default;
    // View: true while the Quick Look panel is on screen.
    virtual bool isVisible() const = 0;
    // View: closes the panel when it shows (its close handler runs as on any close).
    virtual void close() = 0;
    // View: clears the presenter's close handler, then shows `file` in the panel (which
    // collapses the stack while it shows and expands it when it closes).
    virtual void show(const fs::path& file) = 0;
};

// The preview panel presenter and the two closures the application stores on it.
class PreviewPanelLink {
public:
    virtual ~PreviewPanelLink() = default;
    // View: shows the preview panel with the card stack (show(displayID:) with no display).
    virtual void showPanel() = 0;
    // View: runs the presenter's `onAnnotate` with the picture (opens the screenshot editor);
    // does nothing when the application set none.
    virtual void annotate(const fs::path& picture) = 0;
    // View: runs the presenter's `onEditVideo` with the movie (opens the Studio); does nothing
    // when the application set none.
    virtual void editVideo(const fs::path& movie) = 0;
};

// What the save panel is asked to propose.
struct SavePanelRequest {
    std::string title;          // "Save Screenshot"
    std::string message;        // "Couldn't save to <folder>: <reason> Choose where to save it."
    std::string proposedName;   // the card file's name with the export extension
    platform::ImageFormat format = platform::ImageFormat::png;  // the one allowed type
    std::string extension = "png";  // the format's, given to a name typed without one
    std::optional<fs::path> startFolder;  // the Desktop folder, none when there is none
};

// Modal dialogs the card actions open.
class PreviewDialogs {
public:
    virtual ~PreviewDialogs() = default;
    // View: activates the program and runs a free-standing save panel (modal-panel level,
    // folders may be created) with the request; calls `done` once with the chosen file, or
    // with none when the user cancelled.
    virtual void presentSavePanel(const SavePanelRequest& request,
                                  std::function<void(std::optional<fs::path>)> done) = 0;
    // View: activates the program and runs a modal warning alert with `message`, the
    // informative text `informative` and one "OK" button; returns when it closes.
    virtual void presentAlert(const std::string& message, const std::string& informative) = 0;
};

}  // namespace preview
