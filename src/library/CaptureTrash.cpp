#include "library/CaptureTrash.h"

#include <system_error>
#include <utility>

#include "foundation/Log.h"
#include "library/CaptureLibraryItem.h"
#include "library/HistoryFiles.h"

namespace library {

fs::path annotationDocumentURL(const fs::path& picture) {
    fs::path document = picture;
    document += ".zephyrsnap";
    return document;
}

std::vector<fs::path> captureTrashSet(const fs::path& location, CaptureShape shape) {
    if (shape != CaptureShape::stillPicture) return {location};
    return {location, annotationDocumentURL(location), baseImageURL(location),
            savedAnnotationDocumentURL(location), savedBaseImageURL(location)};
}

std::vector<fs::path> captureTrashSet(const CaptureLibraryItem& item) {
    const CaptureShape shape = item.session ? CaptureShape::recordingFolder
                               : item.isVideo ? CaptureShape::otherFile
                                              : CaptureShape::stillPicture;
    return captureTrashSet(item.locationURL(), shape);
}

std::expected<std::size_t, platform::TrashError> trashFilesAsUnit(platform::Workspace& workspace,
                                                           const std::vector<fs::path>& files) {
    std::vector<std::pair<fs::path, fs::path>> moved;  // (former place, place in the Trash)
    for (const auto& file : files) {
        std::error_code error;
        // A link counts as there: it is moved itself, never what it points at.
        if (!fs::exists(fs::symlink_status(file, error))) continue;
        auto inTrash = workspace.moveToTrash(file);
        if (inTrash) {
            moved.emplace_back(file, std::move(*inTrash));
            continue;
        }
        for (auto undo = moved.rbegin(); undo != moved.rend(); ++undo) {
            if (auto restored = workspace.restoreFromTrash(undo->second, undo->first); !restored) {
                foundation::log::notice("Couldn't put back " + undo->first.string() +
                                        " from the Trash: " + restored.error().description);
            }
        }
        return std::unexpected(std::move(inTrash.error()));
    }
    return moved.size();
}

}  // namespace library
