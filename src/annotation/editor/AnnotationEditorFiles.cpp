// Loading a screenshot into the editor model, unloading it, and saving it.

#include <algorithm>
#include <system_error>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "foundation/Log.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/ImageCodec.h"

namespace annotation {

namespace fs = std::filesystem;

namespace {

bool fileExists(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// The history store's encoder of `document`: it names the base file, then encodes.
library::ScreenshotHistoryStore::DocumentEncoder documentEncoder(AnnotationDocument& document) {
    return [&document](const std::string& baseImageFileName) -> std::expected<std::string, std::string> {
        document.baseImageFileName = baseImageFileName;
        auto bytes = encodeAnnotationDocument(document);
        if (!bytes) return std::unexpected(bytes.error().description);
        return std::move(*bytes);
    };
}

EditorSaveError saveError(const library::EditedScreenshotError& error) {
    const bool encoding = error.kind == library::EditedScreenshotError::Kind::encoding;
    return {encoding ? EditorSaveError::Kind::encodeFailed : EditorSaveError::Kind::historyFailed,
            error.description};
}

}  // namespace

void AnnotationEditorModel::setImageSize(QSizeF size) {
    if (assign(m_imageSize, size, EditorProperty::imageSize)) dropCoveredPreview();
}

void AnnotationEditorModel::setPreviewFrom(const std::optional<fs::path>& url) {
    const double longest = std::max(m_imageSize.width(), m_imageSize.height());
    assign(m_isPreviewDownscaled, longest > kPreviewImageMaxPixelSize,
           EditorProperty::isPreviewDownscaled);
    QImage preview;
    if (url) {
        preview = m_services.codec.downsampledImage(*url, static_cast<int>(kPreviewImageMaxPixelSize))
                      .value_or(QImage());
    }
    // Pictures compare as objects: a new preview always notifies, a null one stays silent.
    if (preview.isNull() && m_previewImage.isNull()) return;
    m_previewImage = std::move(preview);
    m_coveredPreview.reset();
    emit propertyChanged(EditorProperty::previewImage);
    dropCoveredPreview();
}

void AnnotationEditorModel::addOwnedFile(const fs::path& url) {
    m_ownedCropURLs.insert(url);
    emit propertyChanged(EditorProperty::ownedCropURLs);
}

void AnnotationEditorModel::removeOwnedCropFiles() {
    for (const fs::path& url : m_ownedCropURLs) {
        std::error_code ignored;
        fs::remove(url, ignored);
    }
    m_ownedCropURLs.clear();
    emit propertyChanged(EditorProperty::ownedCropURLs);
}

void AnnotationEditorModel::setCropStacks(std::vector<CropSnapshot> undo, std::vector<CropSnapshot> redo) {
    m_cropUndoStack = std::move(undo);
    emit propertyChanged(EditorProperty::cropUndoStack);
    m_cropRedoStack = std::move(redo);
    emit propertyChanged(EditorProperty::cropRedoStack);
}

void AnnotationEditorModel::load(const fs::path& url) {
    m_liveText->reset();
    cancelSmartRedaction();
    m_wallpaperCacheLease = std::make_unique<BoundedImageCache::Lease>(BoundedImageCache::wallpaperImages());
    removeOwnedCropFiles();
    applyStoredStylePreset();
    resetCanvasViewport();
    assign(m_sourceURL, std::optional(url), EditorProperty::sourceURL);

    const std::optional<AnnotationDocument> document = readAnnotationDocument(url);
    const fs::path base = library::baseImageURL(url);
    fs::path picture = url;
    if (document && document->version > 1 && fileExists(base)) {
        picture = base;
        setBackgroundSettings(annotation::backgroundSettings(document->background, m_services.resolveWallpaper));
        setAppliedBackgroundPresetID(std::nullopt);
    } else if (document) {
        setBackgroundSettings(annotation::backgroundSettings(document->background, m_services.resolveWallpaper));
        setAppliedBackgroundPresetID(std::nullopt);
    } else {
        AnnotationBackgroundSettings look;
        std::optional<SavedLook> saved =
            m_services.activeSavedLook ? m_services.activeSavedLook() : std::nullopt;
        if (auto remembered = m_services.rememberedLook ? m_services.rememberedLook() : std::nullopt) {
            look = annotation::backgroundSettings(*remembered, m_services.resolveWallpaper);
        } else if (saved) {
            look = annotation::backgroundSettings(saved->background, m_services.resolveWallpaper);
        }
        look.watermark.isEnabled = false;
        setBackgroundSettings(std::move(look));
        setAppliedBackgroundPresetID(saved ? std::optional(saved->id) : std::nullopt);
    }

    assign(m_baseImageURL, std::optional(picture), EditorProperty::baseImageURL);
    const auto size = m_services.codec.pixelSize(picture);
    setImageSize(size ? QSizeF(size->upright) : QSizeF(0, 0));
    setPreviewFrom(picture);
    m_engine.setViewport({Box{}, m_imageSize.width(), m_imageSize.height()});
    if (document) {
        m_engine.replaceDocument(document->shapes, document->bindings);
    } else {
        m_engine.replaceDocument({}, {});
    }
    m_engine.setTool(m_selectedTool);

    assign(m_isCropping, false, EditorProperty::isCropping);
    assign(m_cropRect, QRectF(0, 0, 1, 1), EditorProperty::cropRect);
    assign(m_cropAspect, CropAspectRatio::freeform, EditorProperty::cropAspect);
    setCropStacks({}, {});
    setErrorMessage(std::nullopt);
    assign(m_smartRedactionRegions, {}, EditorProperty::smartRedactionRegions);
    assign(m_smartRedactionScanURL, std::optional<fs::path>(), EditorProperty::smartRedactionScanURL);
    assign(m_smartRedactionShapeIDs, AnnoShapeIDSet{}, EditorProperty::smartRedactionShapeIDs);
    if (m_previewImage.isNull() || m_imageSize.isEmpty()) {
        setErrorMessage(std::string("Unable to load screenshot."));
    }
    // Edits kept at an ending of the program are not in the picture yet: they show as unsaved,
    // against a saved state no edit can come back to, until a save writes them.
    markSaved(document && document->holdsUnsavedEdits ? EditSnapshot{} : currentEditSnapshot());
}

void AnnotationEditorModel::reset() {
    m_liveText->reset();
    cancelSmartRedaction();
    m_wallpaperCacheLease.reset();
    markSaved(std::nullopt);
    assign(m_sourceURL, std::optional<fs::path>(), EditorProperty::sourceURL);
    assign(m_baseImageURL, std::optional<fs::path>(), EditorProperty::baseImageURL);
    if (!m_previewImage.isNull()) {
        m_previewImage = QImage();
        m_coveredPreview.reset();
        emit propertyChanged(EditorProperty::previewImage);
        dropCoveredPreview();
    }
    setImageSize(QSizeF(0, 0));
    assign(m_isPreviewDownscaled, false, EditorProperty::isPreviewDownscaled);
    assign(m_isCropping, false, EditorProperty::isCropping);
    setCropStacks({}, {});
    m_engine.replaceDocument({}, {});
    removeOwnedCropFiles();
}

EditSnapshot AnnotationEditorModel::currentEditSnapshot() const {
    return {m_baseImageURL, m_engine.document().shapes(), m_engine.document().bindings(),
            storedBackground(m_backgroundSettings)};
}

bool AnnotationEditorModel::hasUnsavedChanges() const {
    if (!m_sourceURL || !m_savedSnapshot) return false;
    return currentEditSnapshot() != *m_savedSnapshot;
}

void AnnotationEditorModel::save(std::function<void(SaveResult)> done) {
    if (m_isCommitting) {
        done(std::unexpected(EditorSaveError{EditorSaveError::Kind::alreadySaving,
                                             "A save is already running."}));
        return;
    }
    if (!m_sourceURL) {
        done(std::optional<fs::path>());
        return;
    }
    assign(m_isCommitting, true, EditorProperty::isCommitting);
    EditSnapshot snapshot = currentEditSnapshot();
    const fs::path base = m_baseImageURL.value_or(*m_sourceURL);
    std::vector<AnnoShape> shapes = snapshot.shapes;
    std::vector<ArrowBinding> bindings = snapshot.bindings;
    AnnotationBackgroundSettings look = m_backgroundSettings;
    const bool hasContent = !shapes.empty() || look.hasEffects() || !m_cropUndoStack.empty();

    const auto finish = [this, &done](SaveResult result) {
        assign(m_isCommitting, false, EditorProperty::isCommitting);
        done(std::move(result));
    };

    if (hasContent) {
        FlattenRenderer render = m_services.render;
        const platform::ImageCodec& codec = m_services.codec;
        // A screenshot in "History" gets its files written off the main thread as well; one
        // outside it is imported on the main thread once its picture is rendered.
        std::optional<library::ScreenshotHistoryStore::EditedScreenshotFiles> files;
        if (m_services.history) files = m_services.history->editedScreenshotFiles(*m_sourceURL, base);
        AnnotationDocument document{AnnotationDocument::kCurrentVersion, "", shapes, bindings,
                                    storedBackground(look)};
        std::shared_ptr<std::atomic<bool>> written;
        if (files) {
            written = std::make_shared<std::atomic<bool>>(false);
            m_unansweredSave = InPlaceSave{files->screenshot, written};
        }
        // Made one after the other: the work copies what the answer then takes over.
        auto work = [render, &codec, base, marks = AnnoDocument::Snapshot{shapes, bindings}, look, files, written,
                     document = std::move(document)]() mutable -> std::expected<FlattenedSave, EditorSaveError> {
            auto flattened = render ? render(base, marks, look) : [&]() -> std::expected<fs::path, std::string> {
                auto file = flattenAnnotatedImageToTemporaryPNG(base, marks, look, codec);
                if (!file) return std::unexpected(std::string(describe(file.error())));
                return *file;
            }();
            if (!flattened) {
                return std::unexpected(EditorSaveError{EditorSaveError::Kind::renderFailed, flattened.error()});
            }
            if (!files) return FlattenedSave{*flattened, false};
            auto saved = library::ScreenshotHistoryStore::writeEditedScreenshotFiles(
                *files, *flattened, documentEncoder(document));
            std::error_code ignored;
            fs::remove(*flattened, ignored);
            if (!saved) return std::unexpected(saveError(saved.error()));
            *written = true;
            return FlattenedSave{files->screenshot, true};
        };
        auto answer = [this, snapshot = std::move(snapshot), shapes = std::move(shapes),
                       bindings = std::move(bindings), look = std::move(look),
                       done = std::move(done)](std::expected<FlattenedSave, EditorSaveError> flattened) mutable {
            finishSave(std::move(snapshot), std::move(flattened), std::move(shapes), std::move(bindings),
                       std::move(look), done);
        };
        foundation::runOffMain(
            foundation::BackgroundTask{m_renderQueue, m_services.poster, m_lifetime.handle()},
            std::move(work), std::move(answer));
        return;
    }

    if (fileExists(annotationDocumentURL(*m_sourceURL))) {
        if (!m_services.history) {
            finish(std::unexpected(EditorSaveError{EditorSaveError::Kind::noHistory,
                                                   "The history is not available."}));
            return;
        }
        auto out = m_services.history->revertEditedScreenshot(*m_sourceURL);
        if (!out) {
            finish(std::unexpected(EditorSaveError{EditorSaveError::Kind::historyFailed,
                                                   out.error().description}));
            return;
        }
        moveBaseAfterSave(base, *out);
        snapshot.baseImageURL = *out;
        markSaved(std::move(snapshot));
        finish(std::optional(*out));
        return;
    }
    markSaved(currentEditSnapshot());
    finish(std::optional<fs::path>());
}

bool AnnotationEditorModel::keepUnsavedEdits() {
    if (!m_sourceURL || !hasUnsavedChanges()) return true;
    // A save under way writes the picture and the document itself.
    if (m_isCommitting || !m_services.history) return false;
    const EditSnapshot snapshot = currentEditSnapshot();
    const auto files = m_services.history->editedScreenshotFiles(*m_sourceURL, snapshot.baseImageURL.value_or(*m_sourceURL));
    // A picture outside "History" gets its document only from a save, which imports it.
    if (!files) return false;
    using Standing = library::ScreenshotHistoryStore::StandingDocument;
    const auto standing = readAnnotationDocument(*m_sourceURL);
    const Standing over = !standing ? Standing::none : standing->holdsUnsavedEdits ? Standing::kept : Standing::saved;
    AnnotationDocument document{AnnotationDocument::kCurrentVersion, "", snapshot.shapes, snapshot.bindings,
                                snapshot.background, true};
    if (auto kept = m_services.history->keepEditedScreenshotFiles(*files, over, documentEncoder(document)); !kept) {
        foundation::log::notice("Couldn't keep the unsaved edits of " + m_sourceURL->filename().string() + ": " +
                                kept.error().description);
        return false;
    }
    // Nothing is lost any more: the window closes without asking.
    markSaved(snapshot);
    return true;
}

void AnnotationEditorModel::dropKeptEdits() {
    if (!m_sourceURL || !m_services.history) return;
    const auto document = readAnnotationDocument(*m_sourceURL);
    if (!document || !document->holdsUnsavedEdits) return;
    if (auto dropped = m_services.history->dropKeptEditedScreenshotFiles(*m_sourceURL); !dropped) {
        foundation::log::notice("Couldn't drop the kept edits of " + m_sourceURL->filename().string() + ": " +
                                dropped.error().description);
    }
}

void AnnotationEditorModel::finishSave(EditSnapshot snapshot,
                                       std::expected<FlattenedSave, EditorSaveError> flattened,
                                       std::vector<AnnoShape> shapes, std::vector<ArrowBinding> bindings,
                                       AnnotationBackgroundSettings look,
                                       const std::function<void(SaveResult)>& done) {
    m_unansweredSave.reset();
    const auto fail = [&](EditorSaveError error) {
        if (flattened && !flattened->isInPlace) {
            std::error_code ignored;
            fs::remove(flattened->file, ignored);
        }
        assign(m_isCommitting, false, EditorProperty::isCommitting);
        done(std::unexpected(std::move(error)));
    };
    if (!flattened) return fail(std::move(flattened.error()));
    if (!m_services.history) {
        return fail(EditorSaveError{EditorSaveError::Kind::noHistory, "The history is not available."});
    }
    fs::path out = flattened->file;
    if (flattened->isInPlace) {
        m_services.history->finishEditedSave(out);
    } else {
        AnnotationDocument document{AnnotationDocument::kCurrentVersion, "", std::move(shapes),
                                    std::move(bindings), storedBackground(look)};
        const fs::path base = snapshot.baseImageURL.value_or(*m_sourceURL);
        auto saved = m_services.history->saveEditedScreenshot(*m_sourceURL, base, flattened->file,
                                                              documentEncoder(document));
        if (!saved) return fail(saveError(saved.error()));
        std::error_code ignored;
        fs::remove(flattened->file, ignored);
        out = *saved;
    }

    // A save that imported the picture goes on with the copy, so a later save doesn't
    // import the outside file once more.
    const fs::path previousBase = snapshot.baseImageURL.value_or(*m_sourceURL);
    assign(m_sourceURL, std::optional(out), EditorProperty::sourceURL);
    const fs::path savedBase = library::baseImageURL(out);
    moveBaseAfterSave(previousBase, savedBase);
    snapshot.baseImageURL = savedBase;
    markSaved(std::move(snapshot));
    assign(m_isCommitting, false, EditorProperty::isCommitting);
    done(std::optional(out));
}

}  // namespace annotation
