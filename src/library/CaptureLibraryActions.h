#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "foundation/BackgroundTask.h"
#include "library/CaptureLibraryItem.h"

namespace foundation {
class SerialQueue;
}
namespace platform {
class Pasteboard;
class Workspace;
}  // namespace platform

namespace library {

class CaptureLibraryHost;
class CaptureLibraryModel;
class CaptureLibraryUploader;
class EditorOpenFiles;
class ScreenshotExport;
class ScreenshotHistoryStore;

// The eight things the Library does with its selected captures. The title is what the Library
// shows for each.
enum class CaptureLibraryAction { preview, edit, rename, copy, copyLink, exportItems, reveal, trash };

std::string_view title(CaptureLibraryAction action);
// Exactly the eight titles, nothing else.
std::optional<CaptureLibraryAction> captureLibraryAction(std::string_view title);

// The Library's actions on its model: the dispatcher, the runner every long action goes
// through (one at a time, its title shown meanwhile, an error it ends with shown after), and
// the bodies of Quick Look, Edit, Rename, Copy, Copy Link, Export, Show in Files, Move to Trash
// and the import of dropped files. Main thread; file copies and moves to the Trash run on a
// queue of their own, one at a time.
class CaptureLibraryActions : public QObject {
    Q_OBJECT

public:
    struct Services {
        ScreenshotHistoryStore& history;
        CaptureLibraryHost& host;
        CaptureLibraryUploader& uploader;
        platform::Pasteboard& pasteboard;
        platform::Workspace& workspace;
        const ScreenshotExport& exporter;
        const EditorOpenFiles& openFiles;
        foundation::MainThreadPoster& poster;
    };

    // Everything must outlive this object.
    CaptureLibraryActions(CaptureLibraryModel& model, Services services, QObject* parent = nullptr);
    ~CaptureLibraryActions() override;

    // Runs the action on the selected items; ignored while a long action runs.
    void perform(CaptureLibraryAction action);
    // Stores the name typed in the rename field, trimmed; an empty or unchanged one is dropped.
    // What the name field starts with when `item` is renamed; committed unchanged it renames
    // nothing.
    static std::string renameStartText(const CaptureLibraryItem& item);
    void commitRename();

    // Calls `finish` once, with none or an error sentence for the user.
    using Finish = std::function<void(std::optional<std::string> error)>;
    using Operation = std::function<void(Finish finish)>;
    // Runs one long action unless another one runs (then nothing happens at all).
    void runOperation(std::string title, Operation operation);

    void beginExport(const std::vector<CaptureLibraryItem>& items);
    // "Choose a folder for these 3 captures."
    static std::string exportFolderMessage(std::size_t count);
    void exportItems(std::vector<CaptureLibraryItem> items, fs::path folder, Finish finish);

    // Adds dropped files that aren't in the Library yet: pictures and videos into the history.
    // Files dropped while another operation runs are added once it has finished. Returns at
    // once: the files are copied on the file queue, one after another, under "Adding…".
    void importDroppedFiles(const std::vector<fs::path>& files);
    void importFiles(std::vector<fs::path> files, Finish finish);

    void moveToTrash(const std::vector<CaptureLibraryItem>& items);
    // An upload endpoint and token are set, so a capture without a link can get one.
    bool canUploadLinks() const;

private:
    struct TrashRun;
    struct ExportRun;
    struct CopyRun;
    struct ImportRun;

    void preview(const CaptureLibraryItem& item, Finish finish);
    void openEditor(const CaptureLibraryItem& item);
    void copyToPasteboard(std::vector<CaptureLibraryItem> items, Finish finish);
    void copyNextFile(std::shared_ptr<CopyRun> run);
    void copyLink(const CaptureLibraryItem& item);
    void uploadAndCopyLink(const CaptureLibraryItem& item, bool socialEnabled, Finish finish);
    void exportNext(std::shared_ptr<ExportRun> run);
    void importNext(std::shared_ptr<ImportRun> run);
    void hideTrashedItems(const std::set<std::string>& ids);
    void trashNext(std::shared_ptr<TrashRun> run);
    void finishTrash(const std::shared_ptr<TrashRun>& run);
    void setFinished(const std::string& title);

    CaptureLibraryModel& m_model;
    Services m_services;
    // Dropped while an operation ran; added when it finishes.
    std::vector<fs::path> m_waitingDrops;
    foundation::Lifetime m_lifetime;
    // Cancelled at the end: a copy into the history stops rather than holding up the exit.
    foundation::CancellationToken m_importCancel;
    // Last: its end finishes a copy or move that is still running.
    std::unique_ptr<foundation::SerialQueue> m_fileQueue;
};

}  // namespace library
