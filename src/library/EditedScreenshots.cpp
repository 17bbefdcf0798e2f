// Saving and reverting an edited screenshot: the members of ScreenshotHistoryStore that keep
// the base image and the annotation document beside a screenshot in "History".
#include <array>
#include <span>
#include <system_error>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/Date.h"
#include "foundation/Paths.h"
#include "foundation/SafeReplacement.h"
#include "foundation/TempFolder.h"
#include "foundation/Uuid.h"
#include "library/CaptureTrash.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"

namespace library {

namespace {

bool editedExistsAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

EditedScreenshotError replacementFailure(const foundation::ReplacementError& error) {
    return {EditedScreenshotError::Kind::fileSystem, error.description()};
}

}  // namespace

std::expected<fs::path, EditedScreenshotError> ScreenshotHistoryStore::saveEditedScreenshot(
    const fs::path& screenshot, const fs::path& baseSource, const fs::path& flattened,
    const DocumentEncoder& encodeDocument) {
    if (!isInHistoryFolder(screenshot)) {
        auto entered = addScreenshot(baseSource);
        // A copy must land in "History" and be another file than the source, or the edit
        // would be written over whatever the source is.
        if (!entered || !isInHistoryFolder(*entered) ||
            foundation::standardized(*entered) == foundation::standardized(baseSource)) {
            return std::unexpected(EditedScreenshotError{EditedScreenshotError::Kind::fileWriteUnknown,
                                                         "The file couldn’t be saved."});
        }
        return saveEditedScreenshot(*entered, baseSource, flattened, encodeDocument);
    }

    const auto files = editedScreenshotFiles(screenshot, baseSource);
    if (!files) {
        return std::unexpected(EditedScreenshotError{EditedScreenshotError::Kind::fileWriteUnknown,
                                                     "The file couldn’t be saved."});
    }
    if (auto written = writeEditedScreenshotFiles(*files, flattened, encodeDocument); !written) {
        return std::unexpected(written.error());
    }
    markEdited(screenshot, true);
    return screenshot;
}

std::optional<ScreenshotHistoryStore::EditedScreenshotFiles> ScreenshotHistoryStore::editedScreenshotFiles(
    const fs::path& screenshot, const fs::path& baseSource) const {
    if (!isInHistoryFolder(screenshot)) return std::nullopt;
    const fs::path base = baseImageURL(screenshot);
    const fs::path source = foundation::standardized(baseSource);
    const bool keepsBase = source == foundation::standardized(base) ||
                           (source == foundation::standardized(screenshot) && editedExistsAt(base));
    return EditedScreenshotFiles{screenshot, base, keepsBase ? std::nullopt : std::optional(baseSource)};
}

namespace {

// The files of an edit written as one change after `replacements`: the base image (unless it
// is kept as it is), the flattened picture over the screenshot when there is one, then the
// document `encodeDocument` makes. `removals` go in the same change.
std::expected<void, EditedScreenshotError> writeEditFiles(
    const ScreenshotHistoryStore::EditedScreenshotFiles& files, const std::optional<fs::path>& flattened,
    const ScreenshotHistoryStore::DocumentEncoder& encodeDocument,
    std::vector<foundation::FileReplacement> replacements, std::span<const fs::path> removals) {
    if (files.baseSource) replacements.push_back({*files.baseSource, files.base});

    auto json = encodeDocument(files.base.filename().string());
    if (!json) return std::unexpected(EditedScreenshotError{EditedScreenshotError::Kind::encoding, json.error()});
    auto folder = foundation::privateTempFolder();
    if (!folder) {
        return std::unexpected(EditedScreenshotError{EditedScreenshotError::Kind::fileSystem, folder.error().description});
    }
    const fs::path document = *folder / foundation::Uuid::make().toString();
    if (auto written = foundation::writeFileAtomically(document, *json); !written) {
        return std::unexpected(EditedScreenshotError{EditedScreenshotError::Kind::fileSystem, written.error().description});
    }
    if (flattened) replacements.push_back({*flattened, files.screenshot});
    replacements.push_back({document, annotationDocumentURL(files.screenshot)});
    auto replaced = foundation::replaceFilesSafely(replacements, removals);
    removeItemIfPresent(document);
    if (!replaced) return std::unexpected(replacementFailure(replaced.error()));
    return {};
}

// A saved edit waiting aside, ended by a save or a revert.
std::array<fs::path, 2> savedEditAside(const fs::path& screenshot) {
    return {savedAnnotationDocumentURL(screenshot), savedBaseImageURL(screenshot)};
}

}  // namespace

std::expected<void, EditedScreenshotError> ScreenshotHistoryStore::writeEditedScreenshotFiles(
    const EditedScreenshotFiles& files, const fs::path& flattened, const DocumentEncoder& encodeDocument) {
    return writeEditFiles(files, flattened, encodeDocument, {}, savedEditAside(files.screenshot));
}

std::expected<void, EditedScreenshotError> ScreenshotHistoryStore::keepEditedScreenshotFiles(
    const EditedScreenshotFiles& files, StandingDocument standing, const DocumentEncoder& encodeDocument) {
    const fs::path document = annotationDocumentURL(files.screenshot);
    const fs::path savedDocument = savedAnnotationDocumentURL(files.screenshot);
    const fs::path savedBase = savedBaseImageURL(files.screenshot);
    // Kept over a save, or over edits kept over one: the base image there is the saved one
    // until a keep replaces it, and it is set aside then, once.
    const bool overSave = standing == StandingDocument::saved || editedExistsAt(savedDocument);
    std::vector<foundation::FileReplacement> aside;
    if (standing == StandingDocument::saved && editedExistsAt(document) && !editedExistsAt(savedDocument)) {
        aside.push_back({document, savedDocument});
    }
    if (overSave && files.baseSource && editedExistsAt(files.base) && !editedExistsAt(savedBase)) {
        aside.push_back({files.base, savedBase});
    }
    return writeEditFiles(files, std::nullopt, encodeDocument, std::move(aside), {});
}

std::expected<void, EditedScreenshotError> ScreenshotHistoryStore::dropKeptEditedScreenshotFiles(
    const fs::path& screenshot) {
    const fs::path document = annotationDocumentURL(screenshot);
    const fs::path base = baseImageURL(screenshot);
    const auto [savedDocument, savedBase] = savedEditAside(screenshot);
    std::vector<foundation::FileReplacement> back;
    std::vector<fs::path> removals;
    if (editedExistsAt(savedDocument)) {
        back.push_back({savedDocument, document});
        if (editedExistsAt(savedBase)) back.push_back({savedBase, base});
        removals = {savedDocument, savedBase};
    } else {
        const auto index = indexOf(screenshot);
        if (index && m_items[*index].hasEdits) return {};
        removals = {document, base, savedBase};
    }
    if (auto replaced = foundation::replaceFilesSafely(back, removals); !replaced) {
        return std::unexpected(replacementFailure(replaced.error()));
    }
    return {};
}

void ScreenshotHistoryStore::finishEditedSave(const fs::path& screenshot) {
    markEdited(screenshot, true, true);
}

std::expected<fs::path, EditedScreenshotError> ScreenshotHistoryStore::revertEditedScreenshot(const fs::path& screenshot) {
    if (!isInHistoryFolder(screenshot)) return screenshot;
    const fs::path base = baseImageURL(screenshot);
    if (!editedExistsAt(base)) {
        return std::unexpected(EditedScreenshotError{EditedScreenshotError::Kind::fileReadNoSuchFile,
                                                     "The file “" + base.filename().string() +
                                                         "” couldn’t be opened because there is no such file."});
    }
    const foundation::FileReplacement replacement{base, screenshot};
    const auto [savedDocument, savedBase] = savedEditAside(screenshot);
    const fs::path removals[] = {base, annotationDocumentURL(screenshot), savedDocument, savedBase};
    if (auto replaced = foundation::replaceFilesSafely({&replacement, 1}, removals); !replaced) {
        return std::unexpected(replacementFailure(replaced.error()));
    }
    markEdited(screenshot, false);
    return screenshot;
}

void ScreenshotHistoryStore::markEdited(const fs::path& screenshot, bool hasEdits, bool inBackground) {
    const auto index = indexOf(screenshot);
    if (!index) return;
    const PixelSize size = uprightImagePixelSize(screenshot).value_or(PixelSize{});
    const auto change = [&](ScreenshotHistoryItem& item) {
        item.updatedAt = foundation::Date::now();
        item.pixelWidth = static_cast<std::int64_t>(size.width);
        item.pixelHeight = static_cast<std::int64_t>(size.height);
        item.hasEdits = hasEdits;
    };
    // A failed save is printed by the store; the list holds the change either way.
    if (!inBackground) {
        (void)updateItem(index, change);
        return;
    }
    std::vector<ScreenshotHistoryItem> items = m_items;
    change(items[*index]);
    setItems(std::move(items));
    saveInBackground();
}

}  // namespace library
