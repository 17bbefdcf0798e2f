#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/Uuid.h"

namespace preview {

namespace fs = std::filesystem;

class ScreenshotPreviewStack;
struct PreviewServices;

// A card's "Move to Trash": the capture and every file that belongs to it (a recording's whole
// session folder; a screenshot with its base image and annotation document; the card's saved
// copy) go to the Trash together, the history row goes, and the card leaves. Refuses while the
// capture is open in an editor. All or nothing: when the system refuses one file, the files
// already moved are put back and the history and the card stay. Main thread.
class PreviewTrash {
public:
    // Both must outlive this object.
    PreviewTrash(ScreenshotPreviewStack& stack, PreviewServices& services);

    void moveToTrash(const foundation::Uuid& id);

    // The files that go with a card's file, in order: the first is the capture itself (a
    // recording's session folder), the history row's id when one matched.
    struct TrashPlan {
        std::vector<fs::path> files;
        std::optional<foundation::Uuid> historyItemID;
        bool isRecordingSession = false;
    };
    TrashPlan planFor(const fs::path& cardURL) const;

private:
    ScreenshotPreviewStack& m_stack;
    PreviewServices& m_services;
};

}  // namespace preview
