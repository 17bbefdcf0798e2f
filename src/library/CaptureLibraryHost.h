#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Uuid.h"

namespace library {

namespace fs = std::filesystem;

// What the Library's actions ask of the rest of the program: the editor and Quick Look windows,
// the notch, the folder chooser, the preview cards and the Studio. The app implements it over
// its modules; tests over a fake that records the calls. Every call on the main thread.
class CaptureLibraryHost {
public:
    virtual ~CaptureLibraryHost() = default;

    // Makes every open Studio write its pending edits as a draft.
    virtual void flushPendingDrafts() = 0;
    // Reloads the list of recording projects.
    virtual void reloadRecordingProjects() = 0;
    // The movie to hand out for a Library file: a recording's movie rendered with its saved
    // Studio edits, any other file itself. `done` runs later on the main thread with the movie,
    // or a sentence for the user.
    virtual void exportableMovieURL(const fs::path& movie,
                                    std::function<void(std::expected<fs::path, std::string>)> done) = 0;

    virtual void openImageEditor(const fs::path& image) = 0;
    virtual void openRecordingEditor(const fs::path& sessionFolder) = 0;

    // Closes an open notch surface, then runs `then` (at once when none is open, else once the
    // notch has closed).
    virtual void collapseNotch(std::function<void()> then) = 0;
    // Runs `then` with the notch closed and the program in front, and opens the notch's surface
    // again afterwards when one was open.
    virtual void runWithNotchRestored(std::function<void()> then) = 0;
    // Shows the file in Quick Look; `closed` runs when the user closes it.
    virtual void showQuickLook(const fs::path& file, std::function<void()> closed) = 0;
    virtual void closeQuickLook() = 0;
    // Opens one file manager window with these files and folders selected (after the notch has
    // closed, when it was open).
    virtual void revealInFiles(const std::vector<fs::path>& files) = 0;

    // Asks for a folder with `message`; none when the user cancelled. Modal.
    virtual std::optional<fs::path> chooseExportFolder(const std::string& message) = 0;

    // Removes the floating preview cards of a capture: every card whose file is `file`, or lies
    // inside it when it is a recording's folder.
    virtual void dismissPreviewCards(const fs::path& file) = 0;
};

// Where the Library's Copy Link uploads. Main thread only.
class CaptureLibraryUploader {
public:
    virtual ~CaptureLibraryUploader() = default;

    // True when an upload endpoint and its token are set.
    virtual bool isConfigured() const = 0;
    virtual bool defaultSocialEnabled() const = 0;
    // Uploads `file` under `id`; `progress` hears the fraction sent (0…1) as it moves, and
    // `done` runs once on the main thread with the share link or a sentence for the user
    // (empty when the upload was cancelled). Both on the main thread.
    virtual void upload(const foundation::Uuid& id, const fs::path& file,
                        const std::optional<std::string>& title, bool socialEnabled,
                        std::function<void(double)> progress,
                        std::function<void(std::expected<std::string, std::string>)> done) = 0;
    // Stops the upload under `id`; its `done` hears it at once.
    virtual void cancelUpload(const foundation::Uuid& id) = 0;
};

}  // namespace library
