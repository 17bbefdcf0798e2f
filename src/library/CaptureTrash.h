#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "platform/Workspace.h"

namespace library {

namespace fs = std::filesystem;

struct CaptureLibraryItem;

// "shot.png" → "shot.png.zephyrsnap": the annotation document kept beside an edited screenshot.
fs::path annotationDocumentURL(const fs::path& picture);

// The files that go to the Trash together for one capture, in order: a recording's session
// folder alone; a still picture with the base image and annotation document an edit keeps
// beside it (and the saved ones that wait aside while unsaved edits are kept); any other file (a movie, a GIF that isn't a still) alone.
enum class CaptureShape { recordingFolder, stillPicture, otherFile };
std::vector<fs::path> captureTrashSet(const fs::path& location, CaptureShape shape);
std::vector<fs::path> captureTrashSet(const CaptureLibraryItem& item);

// Moves the files to the Trash as one unit: files that don't exist are skipped; when one move
// fails, the files already moved are put back (the last first, each error of that ignored) and
// the failure is returned. Returns how many files moved. Touches nothing but the file system,
// so it may run on any thread.
[[nodiscard]] std::expected<std::size_t, platform::TrashError> trashFilesAsUnit(
    platform::Workspace& workspace, const std::vector<fs::path>& files);

}  // namespace library
