#include "preview/PreviewTrash.h"

#include <chrono>
#include <utility>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/CaptureTrash.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Workspace.h"
#include "preview/PreviewServices.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

namespace {

using Seconds = std::chrono::duration<double>;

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
        return {.files = library::captureTrashSet(item.fileURL(), library::CaptureShape::stillPicture),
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
    const auto moved = library::trashFilesAsUnit(m_services.workspace, plan.files);
    if (!moved) {
        if (m_services.showNotice) {
            m_services.showNotice({.symbol = "exclamationmark.triangle",
                                   .title = "Couldn't move to Trash",
                                   .detail = moved.error().description,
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
    // With every file already gone, "Moved to Trash" would claim a move that never happened.
    if (*moved > 0 && m_services.showNotice) {
        m_services.showNotice({.symbol = "trash", .title = "Moved to Trash", .duration = Seconds(2.2)});
    }
}

}  // namespace preview
