#include "preview/PreviewTrash.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Workspace.h"
#include "preview/PreviewServices.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

namespace {

using Seconds = std::chrono::duration<double>;

// The annotation document kept beside an edited screenshot: "shot.png" → "shot.png.zephyrsnap".
fs::path annotationDocumentURL(const fs::path& picture) {
    fs::path document = picture;
    document += ".zephyrsnap";
    return document;
}

bool existsOnDisk(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

PreviewTrash::PreviewTrash(ScreenshotPreviewStack& stack, PreviewServices& services)
    : m_stack(stack), m_services(services) {}

PreviewTrash::TrashPlan PreviewTrash::planFor(const fs::path& cardURL) const {
    const fs::path target = foundation::standardized(cardURL);
    for (const auto& item : m_services.history.items()) {
        if (foundation::standardized(item.fileURL()) != target) continue;
        if (const auto session = item.recordingSessionURL()) {
            return {.files = {*session}, .historyItemID = item.id, .isRecordingSession = true};
        }
        const fs::path file = item.fileURL();
        return {.files = {file, library::baseImageURL(file), annotationDocumentURL(file)},
                .historyItemID = item.id};
    }
    return {.files = {cardURL}};
}

void PreviewTrash::moveToTrash(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    TrashPlan plan = planFor(card->url);

    if (m_services.isOpenInEditor && m_services.isOpenInEditor(plan.files.front())) {
        if (m_services.showNotice) {
            m_services.showNotice({.symbol = "exclamationmark.triangle",
                                   .title = "Still open in an editor",
                                   .detail = "Close it first, then move this capture to the Trash.",
                                   .duration = Seconds(2.2)});
        }
        return;
    }
    if (card->autoSavedURL &&
        foundation::standardized(*card->autoSavedURL) != foundation::standardized(card->url)) {
        plan.files.push_back(*card->autoSavedURL);
    }

    // All or nothing: a refused file puts back what already went, so the history row never
    // points at a capture that lost some of its files.
    std::vector<std::pair<fs::path, fs::path>> moved;  // (original, in the Trash)
    for (const auto& file : plan.files) {
        if (!existsOnDisk(file)) continue;
        auto inTrash = m_services.workspace.moveToTrash(file);
        if (inTrash) {
            moved.emplace_back(file, *inTrash);
            continue;
        }
        for (auto undo = moved.rbegin(); undo != moved.rend(); ++undo) {
            auto restored = m_services.workspace.restoreFromTrash(undo->second, undo->first);
            if (!restored) {
                foundation::log::notice("Couldn't put back " + undo->first.string() + " from the Trash: " +
                                        restored.error().description);
            }
        }
        if (m_services.showNotice) {
            m_services.showNotice({.symbol = "exclamationmark.triangle",
                                   .title = "Couldn't move to Trash",
                                   .detail = inTrash.error().description,
                                   .duration = Seconds(4)});
        }
        return;
    }

    if (plan.historyItemID) {
        // A failed index save is printed by the store; the row is gone from the list either way.
        (void)m_services.history.remove({*plan.historyItemID});
        if (plan.isRecordingSession && m_services.reloadRecordingProjects) m_services.reloadRecordingProjects();
    }
    m_stack.dismiss(id);
    if (!moved.empty() && m_services.showNotice) {
        m_services.showNotice({.symbol = "trash", .title = "Moved to Trash", .duration = Seconds(2.2)});
    }
}

}  // namespace preview
