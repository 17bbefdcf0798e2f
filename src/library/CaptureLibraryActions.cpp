#include "library/CaptureLibraryActions.h"

#include <array>
#include <utility>

#include <QPointer>

#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "library/CaptureLibraryHost.h"
#include "library/CaptureLibraryModel.h"
#include "library/CaptureLibraryTransfer.h"
#include "library/CaptureTrash.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "ui/ReadoutTexts.h"

namespace library {

namespace {

constexpr std::array kTitles{
    std::pair{CaptureLibraryAction::preview, std::string_view("Quick Look")},
    std::pair{CaptureLibraryAction::edit, std::string_view("Edit")},
    std::pair{CaptureLibraryAction::rename, std::string_view("Rename")},
    std::pair{CaptureLibraryAction::copy, std::string_view("Copy")},
    std::pair{CaptureLibraryAction::copyLink, std::string_view("Copy Link")},
    std::pair{CaptureLibraryAction::exportItems, std::string_view("Export…")},
    std::pair{CaptureLibraryAction::reveal, std::string_view("Show in Files")},
    std::pair{CaptureLibraryAction::trash, std::string_view("Move to Trash")},
};

// White space and line breaks of any script off both ends, as the history trims a name.
std::string trimmed(const QString& text) { return text.trimmed().toStdString(); }

std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return text;
}

}  // namespace

std::string_view title(CaptureLibraryAction action) {
    for (const auto& [candidate, text] : kTitles) {
        if (candidate == action) return text;
    }
    return {};
}

std::optional<CaptureLibraryAction> captureLibraryAction(std::string_view text) {
    for (const auto& [action, candidate] : kTitles) {
        if (candidate == text) return action;
    }
    return std::nullopt;
}

CaptureLibraryActions::CaptureLibraryActions(CaptureLibraryModel& model, Services services, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_services(services),
      m_fileQueue(std::make_unique<foundation::SerialQueue>("library files")) {}

CaptureLibraryActions::~CaptureLibraryActions() {
    m_lifetime.end();
    // A copy into the history still running stops and leaves nothing.
    m_importCancel.cancel();
    m_fileQueue.reset();
}

void CaptureLibraryActions::runOperation(std::string title, Operation operation) {
    if (m_model.operationTitle()) return;
    m_model.setOperationTitle(std::move(title));
    QPointer<CaptureLibraryActions> self(this);
    operation([self](std::optional<std::string> error) {
        if (!self) return;
        if (error) self->m_model.setErrorMessage(std::move(error));
        self->m_model.setOperationTitle(std::nullopt);
        if (!self->m_waitingDrops.empty()) self->importDroppedFiles(std::exchange(self->m_waitingDrops, {}));
    });
}

void CaptureLibraryActions::perform(CaptureLibraryAction action) {
    if (m_model.operationTitle()) return;
    const std::vector<CaptureLibraryItem> items = m_model.selectedItems();
    if (items.empty()) return;
    m_model.setErrorMessage(std::nullopt);
    const bool single = items.size() == 1;
    const CaptureLibraryItem& item = items.front();

    switch (action) {
        case CaptureLibraryAction::preview:
            if (!single) return;
            runOperation("Preparing preview…", [this, item](Finish finish) { preview(item, std::move(finish)); });
            return;
        case CaptureLibraryAction::edit:
            if (!single) return;
            if (item.isPlayable()) {
                perform(CaptureLibraryAction::preview);
                return;
            }
            m_services.host.closeQuickLook();
            m_services.host.collapseNotch([self = QPointer(this), item] {
                if (self) self->openEditor(item);
            });
            return;
        case CaptureLibraryAction::rename:
            if (!single) return;
            // The text first: the field opens as the item is set, with the text there is then.
            m_model.setRenameText(QString::fromStdString(renameStartText(item)));
            m_model.setRenamingItem(item);
            return;
        case CaptureLibraryAction::copy:
            runOperation("Copying…", [this, items](Finish finish) { copyToPasteboard(items, std::move(finish)); });
            return;
        case CaptureLibraryAction::copyLink:
            if (single) copyLink(item);
            return;
        case CaptureLibraryAction::exportItems:
            beginExport(items);
            return;
        case CaptureLibraryAction::reveal: {
            std::vector<fs::path> locations;
            for (const auto& each : items) locations.push_back(each.locationURL());
            m_services.host.revealInFiles(locations);
            return;
        }
        case CaptureLibraryAction::trash:
            moveToTrash(items);
            return;
    }
}

void CaptureLibraryActions::preview(const CaptureLibraryItem& item, Finish finish) {
    m_services.host.flushPendingDrafts();
    QPointer<CaptureLibraryActions> self(this);
    auto show = [self, finish](const fs::path& file) {
        if (!self) return;
        self->m_services.host.collapseNotch([self, file] {
            if (!self) return;
            self->m_services.host.showQuickLook(file, [self] {
                if (!self) return;
                self->m_model.refresh();
                self->m_model.openLibrary();
            });
        });
        finish(std::nullopt);
    };
    if (!item.isVideo) {
        show(item.fileURL);
        return;
    }
    m_services.host.exportableMovieURL(item.fileURL, [show, finish](std::expected<fs::path, std::string> movie) {
        if (!movie) {
            finish(movie.error());
            return;
        }
        show(*movie);
    });
}

void CaptureLibraryActions::openEditor(const CaptureLibraryItem& item) {
    if (item.isVideo) {
        m_services.host.openRecordingEditor(item.locationURL());
    } else {
        m_services.host.openImageEditor(item.fileURL);
    }
}

struct CaptureLibraryActions::CopyRun {
    std::vector<CaptureLibraryItem> items;
    std::vector<fs::path> files;
    Finish finish;
};

void CaptureLibraryActions::copyToPasteboard(std::vector<CaptureLibraryItem> items, Finish finish) {
    m_services.host.flushPendingDrafts();
    if (items.size() == 1 && !items.front().isVideo) {
        if (auto copied = m_services.exporter.copyImageFileToPasteboard(items.front().fileURL); !copied) {
            finish(copied.error().description);
            return;
        }
        m_model.showStatus("Copied");
        finish(std::nullopt);
        return;
    }
    copyNextFile(std::make_shared<CopyRun>(CopyRun{.items = std::move(items), .finish = std::move(finish)}));
}

void CaptureLibraryActions::copyNextFile(std::shared_ptr<CopyRun> run) {
    if (run->files.size() == run->items.size()) {
        m_services.pasteboard.writeFiles(run->files);
        m_model.showStatus("Copied");
        run->finish(std::nullopt);
        return;
    }
    const CaptureLibraryItem& item = run->items[run->files.size()];
    if (!item.isVideo) {
        run->files.push_back(item.fileURL);
        copyNextFile(std::move(run));
        return;
    }
    QPointer<CaptureLibraryActions> self(this);
    m_services.host.exportableMovieURL(item.fileURL, [self, run](std::expected<fs::path, std::string> movie) {
        if (!self) return;
        if (!movie) {
            run->finish(movie.error());  // nothing is copied
            return;
        }
        run->files.push_back(*movie);
        self->copyNextFile(run);
    });
}

bool CaptureLibraryActions::canUploadLinks() const { return m_services.uploader.isConfigured(); }

void CaptureLibraryActions::copyLink(const CaptureLibraryItem& item) {
    if (item.cloudURL) {
        m_services.pasteboard.writeText(*item.cloudURL);
        m_model.showStatus("Link copied");
        return;
    }
    if (!m_services.uploader.isConfigured()) {
        m_model.setErrorMessage("Links are coming soon. For now, Copy or Export to share it.");
        return;
    }
    const bool social = m_services.uploader.defaultSocialEnabled();
    runOperation("Uploading…", [this, item, social](Finish finish) {
        uploadAndCopyLink(item, social, std::move(finish));
    });
}

void CaptureLibraryActions::uploadAndCopyLink(const CaptureLibraryItem& item, bool socialEnabled, Finish finish) {
    m_services.host.flushPendingDrafts();
    if (item.session && item.historyIDs.empty()) {
        // A failed save is printed by the store; the row is in the list either way.
        (void)m_services.history.addRecording(item.session->directoryURL());
    }
    std::optional<foundation::Uuid> id;
    if (!item.historyIDs.empty()) id = *item.historyIDs.begin();
    if (!id && item.session) {
        const std::string folder = foundation::standardized(item.session->directoryURL()).string();
        for (const auto& row : m_services.history.items()) {
            if (row.recordingSessionPath && *row.recordingSessionPath == folder) {
                id = row.id;
                break;
            }
        }
    }
    if (!id) id = foundation::Uuid::make();

    QPointer<CaptureLibraryActions> self(this);
    m_services.uploader.upload(
        *id, item.fileURL, std::nullopt, socialEnabled,
        [self](double fraction) {
            if (self) self->m_model.retitleOperation(ui::uploadingText(fraction));
        },
        [self, id = *id, item, finish](std::expected<std::string, std::string> link) {
            if (!self) return;
            if (!link) {
                const bool cancelled = link.error().empty();
                finish(cancelled ? std::nullopt : std::optional(link.error()));
                // Said where the upload showed, so that it doesn't vanish without a word.
                if (cancelled) self->m_model.showStatus("Upload cancelled");
                return;
            }
            (void)self->m_services.history.setCloudURL(*link, id);
            self->m_services.pasteboard.writeText(*link);
            if (item.isVideo) self->m_services.host.dismissPreviewCards(item.locationURL());
            self->m_model.refresh();
            self->m_model.showStatus("Link copied");
            finish(std::nullopt);
        });
    // The "Uploading…" notice stops it; an upload that ended at once has cleared the title.
    if (m_model.operationTitle()) {
        m_model.setOperationCancel([self, id = *id] {
            if (self) self->m_services.uploader.cancelUpload(id);
        });
    }
}

std::string CaptureLibraryActions::renameStartText(const CaptureLibraryItem& item) {
    // A capture never named has its file's name: the field offers it without the extension,
    // which would otherwise stay in the name and in every copy named after it.
    return item.name == item.fileURL.filename().string() ? item.fileURL.stem().string() : item.name;
}

void CaptureLibraryActions::commitRename() {
    const auto item = m_model.renamingItem();
    if (!item) return;
    m_model.setRenamingItem(std::nullopt);
    const std::string name = trimmed(m_model.renameText());
    if (name.empty() || name == item->name || name == renameStartText(*item)) return;
    if (item->session) {
        item->session->renameProject(name);
        m_services.host.reloadRecordingProjects();
    } else if (!item->historyIDs.empty()) {
        (void)m_services.history.rename(*item->historyIDs.begin(), name);
    }
    m_model.refresh();
    m_model.showStatus("Renamed");
}

std::string CaptureLibraryActions::exportFolderMessage(std::size_t count) {
    return "Choose a folder for " +
           (count == 1 ? std::string("this capture") : "these " + std::to_string(count) + " captures") + ".";
}

void CaptureLibraryActions::beginExport(const std::vector<CaptureLibraryItem>& items) {
    m_services.host.runWithNotchRestored([self = QPointer(this), items] {
        if (!self) return;
        const auto folder = self->m_services.host.chooseExportFolder(exportFolderMessage(items.size()));
        if (!folder) return;
        self->runOperation("Exporting…", [self, items, folder = *folder](Finish finish) {
            if (self) self->exportItems(items, folder, std::move(finish));
        });
    });
}

struct CaptureLibraryActions::ExportRun {
    std::vector<CaptureLibraryItem> items;
    fs::path folder;
    std::size_t next = 0;
    std::vector<fs::path> exported;
    std::vector<std::string> failures;
    Finish finish;
};

void CaptureLibraryActions::exportItems(std::vector<CaptureLibraryItem> items, fs::path folder, Finish finish) {
    m_services.host.flushPendingDrafts();
    exportNext(std::make_shared<ExportRun>(
        ExportRun{.items = std::move(items), .folder = std::move(folder), .finish = std::move(finish)}));
}

void CaptureLibraryActions::exportNext(std::shared_ptr<ExportRun> run) {
    if (run->next == run->items.size()) {
        if (!run->exported.empty()) m_services.workspace.showInFiles(run->exported);
        if (!run->failures.empty()) m_model.setErrorMessage(joined(run->failures, "\n\n"));
        m_model.refresh();
        run->finish(std::nullopt);
        return;
    }
    const CaptureLibraryItem item = run->items[run->next++];
    QPointer<CaptureLibraryActions> self(this);
    auto copy = [self, run, item](const fs::path& source) {
        if (!self) return;
        foundation::runOffMain(
            {*self->m_fileQueue, self->m_services.poster, self->m_lifetime.handle()},
            [source, name = item.name, folder = run->folder] { return copyForExport(source, name, folder); },
            [self, run, item](std::expected<fs::path, TransferError> copied) {
                if (copied) {
                    run->exported.push_back(*copied);
                    if (item.isVideo) self->m_services.host.dismissPreviewCards(item.locationURL());
                } else {
                    run->failures.push_back(item.name + ": " + copied.error().description);
                }
                self->exportNext(run);
            });
    };
    if (!item.isVideo) {
        copy(item.fileURL);
        return;
    }
    m_services.host.exportableMovieURL(item.fileURL, [self, run, item, copy](std::expected<fs::path, std::string> movie) {
        if (!self) return;
        if (!movie) {
            run->failures.push_back(item.name + ": " + movie.error());
            self->exportNext(run);
            return;
        }
        copy(*movie);
    });
}

void CaptureLibraryActions::importDroppedFiles(const std::vector<fs::path>& files) {
    if (m_model.operationTitle()) {
        // One operation at a time: the drop waits for the running one rather than vanishing.
        m_waitingDrops.insert(m_waitingDrops.end(), files.begin(), files.end());
        return;
    }
    std::vector<fs::path> taken;
    for (const auto& file : files) {
        if (isInHistoryFolder(file)) continue;
        const fs::path dropped = foundation::standardized(file);
        const auto& items = m_model.items();
        const bool listed = std::ranges::any_of(
            items, [&dropped](const CaptureLibraryItem& item) { return foundation::standardized(item.fileURL) == dropped; });
        if (!listed) taken.push_back(file);
    }
    if (taken.empty()) return;
    runOperation("Adding…", [this, taken](Finish finish) { importFiles(taken, std::move(finish)); });
}

struct CaptureLibraryActions::ImportRun {
    std::vector<fs::path> files;
    std::size_t next = 0;
    int added = 0;
    std::optional<std::string> failure;
    Finish finish;
};

void CaptureLibraryActions::importFiles(std::vector<fs::path> files, Finish finish) {
    importNext(std::make_shared<ImportRun>(ImportRun{.files = std::move(files), .finish = std::move(finish)}));
}

void CaptureLibraryActions::importNext(std::shared_ptr<ImportRun> run) {
    while (run->next < run->files.size()) {
        const fs::path file = run->files[run->next++];
        const DroppedFileKind kind = droppedFileKind(file);
        if (kind == DroppedFileKind::other) continue;
        // The copy (a movie may be gigabytes) runs on the file queue, one file at a time; the
        // row is entered back here.
        foundation::runOffMain(
            {*m_fileQueue, m_services.poster, m_lifetime.handle(), m_importCancel},
            [&history = m_services.history, file, kind](const foundation::CancellationToken& cancel) {
                return ScreenshotHistoryStore::namedAfterSource(
                    kind == DroppedFileKind::video ? history.copyVideoIn(file, false, cancel)
                                                   : ScreenshotHistoryStore::copyScreenshotIn(file, cancel),
                    file);
            },
            [this, run, file](std::expected<ScreenshotHistoryStore::ImportedFile, HistoryError> copied) {
                // Only what the store took counts: a copy that failed isn't in the Library.
                if (auto entered = m_services.history.enterImportedFile(std::move(copied))) {
                    ++run->added;
                } else if (!run->failure) {
                    run->failure = file.filename().string() + ": " + entered.error().description;
                }
                importNext(run);
            });
        return;
    }
    m_model.refresh();
    if (run->added == 0) {
        m_model.setErrorMessage(run->failure.value_or("Only pictures and videos can be added."));
    } else if (run->added == 1) {
        m_model.showStatus("Added to the Library");
    } else {
        m_model.showStatus("Added " + std::to_string(run->added) + " captures");
    }
    run->finish(std::nullopt);
}

struct CaptureLibraryActions::TrashRun {
    std::vector<CaptureLibraryItem> items;
    std::set<std::string> hidden;
    std::size_t next = 0;
    std::set<foundation::Uuid> removedHistoryIDs;
    std::set<std::string> trashedIDs;
    std::vector<std::string> failures;
    Finish finish;
};

void CaptureLibraryActions::moveToTrash(const std::vector<CaptureLibraryItem>& items) {
    std::set<std::string> hidden;
    for (const auto& item : items) {
        if (!m_services.openFiles.isOpenInEditor(item.locationURL())) hidden.insert(item.id);
    }
    hideTrashedItems(hidden);
    runOperation("Moving to Trash…", [this, items, hidden](Finish finish) {
        auto run = std::make_shared<TrashRun>();
        run->items = items;
        run->hidden = hidden;
        run->finish = std::move(finish);
        m_services.host.closeQuickLook();
        trashNext(std::move(run));
    });
}

void CaptureLibraryActions::hideTrashedItems(const std::set<std::string>& ids) {
    // The card sliding into the first removed card's place becomes selected; while captures are
    // picked one by one, none is (the next Delete would trash a capture nobody picked).
    if (m_model.isPicking()) {
        m_model.hideItems(ids);
        return;
    }
    const auto& visible = m_model.visibleItems();
    const auto first = std::ranges::find_if(visible, [&ids](const CaptureLibraryItem& item) { return ids.contains(item.id); });
    if (first != visible.end()) {
        const auto position = static_cast<std::size_t>(first - visible.begin());
        std::vector<std::string> remaining;
        for (const auto& item : visible) {
            if (!ids.contains(item.id)) remaining.push_back(item.id);
        }
        if (!remaining.empty()) m_model.setSelection({remaining[std::min(position, remaining.size() - 1)]});
    }
    m_model.hideItems(ids);
}


void CaptureLibraryActions::trashNext(std::shared_ptr<TrashRun> run) {
    while (run->next < run->items.size()) {
        const CaptureLibraryItem item = run->items[run->next++];
        if (m_services.openFiles.isOpenInEditor(item.locationURL())) {
            run->failures.push_back(item.name + ": close its editor before moving it to Trash.");
            continue;
        }
        QPointer<CaptureLibraryActions> self(this);
        foundation::runOffMain(
            {*m_fileQueue, m_services.poster, m_lifetime.handle()},
            [&workspace = m_services.workspace, files = captureTrashSet(item)] {
                return trashFilesAsUnit(workspace, files);
            },
            [self, run, item](std::expected<std::size_t, platform::TrashError> moved) {
                if (moved) {
                    run->removedHistoryIDs.insert(item.historyIDs.begin(), item.historyIDs.end());
                    run->trashedIDs.insert(item.id);
                    self->m_services.host.dismissPreviewCards(item.locationURL());
                } else {
                    run->failures.push_back(item.name + ": " + moved.error().description);
                }
                self->trashNext(run);
            });
        return;
    }
    finishTrash(run);
}

void CaptureLibraryActions::finishTrash(const std::shared_ptr<TrashRun>& run) {
    if (!run->removedHistoryIDs.empty()) (void)m_services.history.remove(run->removedHistoryIDs);
    std::set<std::string> selection = m_model.selection();
    for (const auto& id : run->trashedIDs) selection.erase(id);
    m_model.setSelection(std::move(selection));
    m_services.host.reloadRecordingProjects();
    std::set<std::string> notMoved;
    for (const auto& id : run->hidden) {
        if (!run->trashedIDs.contains(id)) notMoved.insert(id);
    }
    if (!notMoved.empty()) m_model.unhideItems(notMoved);
    m_model.refresh();
    // Said once the files have gone, and only when some did.
    if (!run->trashedIDs.empty()) m_model.showStatus("Moved to Trash");
    if (!run->failures.empty()) m_model.setErrorMessage(joined(run->failures, "\n"));
    run->finish(std::nullopt);
}

}  // namespace library
