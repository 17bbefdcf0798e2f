#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "foundation/Uuid.h"
#include "notch/NotchNotice.h"

namespace foundation {
class MainThreadPoster;
}
namespace library {
class ScreenshotExport;
}
namespace capture {
class TextRecognition;
}
namespace library {
class ScreenshotHistoryStore;
}
namespace platform {
class Defaults;
class Pasteboard;
class Workspace;
}  // namespace platform

namespace preview {

namespace fs = std::filesystem;

class CloudUploadLink;
class PreviewDialogs;
class PreviewPanelLink;
class ScreenshotPreviewStack;

// Everything the card actions and the after-capture handling work with. The references must
// outlive the PreviewCards that holds this; the view links may be set after construction
// (through PreviewCards) and are null until then, which skips what needs them. Every closure
// is called on the main thread; an unset one takes the stated fallback.
struct PreviewServices {
    platform::Defaults& defaults;
    const library::ScreenshotExport& exporter;
    platform::Pasteboard& pasteboard;
    platform::Workspace& workspace;
    library::ScreenshotHistoryStore& history;
    capture::TextRecognition& textRecognition;
    CloudUploadLink& uploader;
    // Brings the results of work done off the main thread back to it (a recording's copy).
    foundation::MainThreadPoster& poster;

    // Posts a notice in the notch (NotchPresenter::showNotice).
    std::function<void(notch::NotchNotice)> showNotice;
    // Takes the shown notice away when the id is none or its id (NotchPresenter::dismissNotice).
    std::function<void(std::optional<foundation::Uuid>)> dismissNotice;
    // Changes what the shown notice says while it is the one shown (NotchPresenter::updateNotice).
    std::function<void(notch::NotchNotice)> updateNotice;

    // Views; null until set.
    PreviewPanelLink* panel = nullptr;
    PreviewDialogs* dialogs = nullptr;

    // True when the file, or a file inside the folder, is open in a screenshot editor or Studio
    // window. Unset: nothing is ever open.
    std::function<bool(const fs::path&)> isOpenInEditor;
    // Reloads the recording project list after a recording went away. Unset: nothing.
    std::function<void()> reloadRecordingProjects;
    // Reads a movie's poster frame scaled to at most `maxPixelSize` px on each side, off the
    // main thread; `done` runs on the main thread with the frame, or a null image. Unset: the
    // card keeps its placeholder.
    std::function<void(const fs::path& movie, int maxPixelSize, std::function<void(QImage)> done)>
        loadPosterFrame;
    // True when the movie lies in a session folder whose saved Studio edits have no up-to-date
    // render. Unset: never.
    std::function<bool(const fs::path& movie)> movieNeedsRender;
    // Renders the saved Studio edits of the movie (or hands back the movie itself when there is
    // nothing to render); `done` runs on the main thread with the movie to use, or an error
    // sentence (none for a cancelled render). Unset: the movie itself, at once.
    std::function<void(const fs::path& movie,
                       std::function<void(std::expected<fs::path, std::optional<std::string>>)> done)>
        exportableMovieURL;
};

}  // namespace preview
