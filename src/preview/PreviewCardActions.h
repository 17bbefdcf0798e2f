#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "foundation/Uuid.h"

namespace preview {

namespace fs = std::filesystem;

class ScreenshotPreviewStack;
struct PreviewServices;

// A card's Save and Copy, for pictures and recordings, and the small steps the after-capture
// handling reuses: write a picture into the export folder, copy a picture to the clipboard,
// the "Saved" notice, and the refresh after the editor rewrote a card's picture. Main thread.
class PreviewCardActions {
public:
    // Both must outlive this object.
    PreviewCardActions(ScreenshotPreviewStack& stack, PreviewServices& services);
    // Gives up a recording's copy still running; its completion never comes.
    ~PreviewCardActions();
    PreviewCardActions(const PreviewCardActions&) = delete;
    PreviewCardActions& operator=(const PreviewCardActions&) = delete;

    // The card's Save: once saved, only the notice again; otherwise the picture into the export
    // folder under a free name (the save panel when that fails), or the recording (rendered
    // first when it has Studio edits). A successful save lets the card leave.
    void save(const foundation::Uuid& id);
    // The card's Copy: the picture, or the recording's movie as a file, onto the clipboard and
    // a "Copied" notice. The card stays.
    void copy(const foundation::Uuid& id);

    // Writes the picture into the export folder; the written file, or none after the
    // "Couldn't save" notice. Never opens the save panel.
    std::optional<fs::path> saveToExportFolder(const fs::path& picture);
    // Puts the picture on the clipboard; true when it is there. A failure is only logged.
    // `decoded`: the file's pixels when the caller holds them (spares decoding the file).
    bool copyImageFile(const fs::path& picture, const QImage& decoded = {});
    // "Saved" with the file's name and a "Show" button that shows it in Files.
    void showSavedNotice(const fs::path& savedFile);
    // Opens a file manager window with exactly this file selected.
    void revealInFinder(const fs::path& file);
    // After the screenshot editor saved over the card's picture: copies it again and keeps the
    // saved copy in step, as the after-capture setting asks. Nothing for an index past the end.
    void refreshSavedCopy(size_t index);
    // The save panel that takes over when the export folder can't be written.
    void presentSavePanel(const foundation::Uuid& id, const std::string& errorDescription);

    // The recording copied into the export folder, off the main thread while the card shows
    // that it is being prepared; none after the failure alert (or when the copy was given up).
    void saveRecording(const fs::path& movie, std::optional<foundation::Uuid> id,
                       std::function<void(std::optional<fs::path>)> done);
    // The recording's movie on the clipboard as a file; false after the failure alert.
    void copyRecording(const fs::path& movie, std::optional<foundation::Uuid> id,
                       std::function<void(bool)> done);
    // The movie to hand on: rendered with its Studio edits when it has any (the card shows its
    // preparing state meanwhile), else the movie itself. The error is a sentence, none when
    // the render was cancelled.
    void preparedMovieURL(const fs::path& movie, std::optional<foundation::Uuid> id,
                          std::function<void(std::expected<fs::path, std::optional<std::string>>)> done);

private:
    void showCopiedNotice();
    void showSaveFailedNotice(const std::string& description);
    void presentFailureAlert(const std::string& title, const std::optional<std::string>& error);
    // Puts the card in the stack's preparing set or takes it out.
    void setPreparing(const foundation::Uuid& id, bool preparing);

    ScreenshotPreviewStack& m_stack;
    PreviewServices& m_services;
    foundation::Lifetime m_lifetime;
    // The copies': cancelled by the destructor before the queue is joined.
    foundation::CancellationToken m_stopping;
    // Last: recordings' copies into the export folder, one after another.
    foundation::SerialQueue m_files{"preview.card-files"};
};

}  // namespace preview
