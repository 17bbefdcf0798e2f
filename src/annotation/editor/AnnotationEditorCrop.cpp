// Crop mode of the editor model and its own undo history.

#include <cmath>
#include <system_error>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/AnnotationImageCropper.h"
#include "foundation/FileOps.h"
#include "foundation/TempFolder.h"

namespace annotation {

namespace fs = std::filesystem;

void AnnotationEditorModel::beginCrop() {
    if (m_imageSize.isEmpty() || m_isCropping) return;
    m_liveText->reset();
    m_engine.endTextEditing();
    m_engine.clearSelection();
    assign(m_cropAspect, CropAspectRatio::freeform, EditorProperty::cropAspect);
    assign(m_cropRect, QRectF(0, 0, 1, 1), EditorProperty::cropRect);
    zoomToFit();
    assign(m_isCropping, true, EditorProperty::isCropping);
}

void AnnotationEditorModel::endCropMode() {
    assign(m_isCropping, false, EditorProperty::isCropping);
    assign(m_cropRect, QRectF(0, 0, 1, 1), EditorProperty::cropRect);
    assign(m_cropAspect, CropAspectRatio::freeform, EditorProperty::cropAspect);
}

void AnnotationEditorModel::cancelCrop() {
    if (m_isCropping) endCropMode();
}

void AnnotationEditorModel::resetCropRect() {
    if (!m_isCropping) return;
    const auto aspect = normalizedAspect(m_cropAspect, m_imageSize);
    assign(m_cropRect, aspect ? fittedCropRect({0, 0, 1, 1}, *aspect) : QRectF(0, 0, 1, 1),
           EditorProperty::cropRect);
}

void AnnotationEditorModel::setCropAspect(CropAspectRatio aspect) {
    assign(m_cropAspect, aspect, EditorProperty::cropAspect);
    if (!m_isCropping) return;
    if (const auto ratio = normalizedAspect(aspect, m_imageSize)) {
        assign(m_cropRect, fittedCropRect(m_cropRect, *ratio), EditorProperty::cropRect);
    }
}

QSize AnnotationEditorModel::cropPixelSize() const {
    return {static_cast<int>(std::round(m_cropRect.width() * m_imageSize.width())),
            static_cast<int>(std::round(m_cropRect.height() * m_imageSize.height()))};
}

void AnnotationEditorModel::dragCropHandle(CropHandle handle, QPointF point) {
    if (!m_isCropping || !std::isfinite(point.x()) || !std::isfinite(point.y())) return;
    const Qt::KeyboardModifiers keys = modifiers();
    const bool aboutCentre =
        keys.testFlag(Qt::AltModifier) ||
        (keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::ShiftModifier));
    assign(m_cropRect,
           draggedCropRect(m_cropRect, handle, point, m_imageSize, m_cropAspect,
                           aboutCentre ? CropDragMode::aboutCentre : CropDragMode::fromOppositeEdge),
           EditorProperty::cropRect);
}

std::optional<fs::path> AnnotationEditorModel::writeCropSnapshot(const fs::path& url) {
    if (m_ownedCropURLs.contains(url)) return url;
    const std::string extension = url.has_extension() ? url.extension().string() : ".png";
    auto destination = foundation::makeTempFile("Kestrelcapture_CropSnapshot_", extension);
    if (!destination) return std::nullopt;
    std::error_code ignored;
    fs::remove(*destination, ignored);  // the copy makes the file afresh
    if (!foundation::copyFile(url, *destination)) {
        fs::remove(*destination, ignored);
        return std::nullopt;
    }
    addOwnedFile(*destination);
    return *destination;
}

std::optional<CropSnapshot> AnnotationEditorModel::makeCropSnapshot() {
    CropSnapshot snapshot;
    if (m_baseImageURL) {
        snapshot.baseImageURL = writeCropSnapshot(*m_baseImageURL);
        if (!snapshot.baseImageURL) return std::nullopt;
    }
    snapshot.imageSize = m_imageSize;
    snapshot.shapes = m_engine.document().shapes();
    snapshot.bindings = m_engine.document().bindings();
    return snapshot;
}

void AnnotationEditorModel::restoreCropSnapshot(const CropSnapshot& snapshot) {
    assign(m_baseImageURL, snapshot.baseImageURL, EditorProperty::baseImageURL);
    setImageSize(snapshot.imageSize);
    setPreviewFrom(snapshot.baseImageURL);
    AnnoViewport viewport = m_engine.viewport();
    viewport.imageWidth = m_imageSize.width();
    viewport.imageHeight = m_imageSize.height();
    m_engine.setViewport(viewport);
    m_engine.replaceDocument(snapshot.shapes, snapshot.bindings);
    resetCanvasViewport();
}

void AnnotationEditorModel::applyCrop() {
    if (!m_isCropping) return;
    const QRectF r = m_cropRect.normalized().intersected(QRectF(0, 0, 1, 1));
    const bool tooSmall = !(r.width() > 0.0001) || !(r.height() > 0.0001);
    const bool whole = r.x() < 0.0005 && r.y() < 0.0005 && r.width() > 0.999 && r.height() > 0.999;
    if (tooSmall || whole) return endCropMode();
    const auto failed = [this](const char* message) {
        setErrorMessage(std::string(message));
        endCropMode();
    };
    if (!m_baseImageURL) return failed("Unable to crop the image.");
    const auto cut = AnnotationImageCropper::crop(m_services.codec, *m_baseImageURL, r);
    if (!cut) return failed("Unable to crop the image.");
    std::optional<CropSnapshot> before = makeCropSnapshot();
    if (!before) {
        std::error_code ignored;
        fs::remove(cut->url, ignored);
        return failed("Unable to preserve the image for crop undo.");
    }

    const QRectF n = cut->normalizedRect;
    const QSizeF old = m_imageSize;
    const QPointF origin(old.width() * n.x(), old.height() * n.y());
    const double sx = n.width() > 0 && old.width() > 0 ? cut->pixelSize.width() / (n.width() * old.width()) : 1;
    const double sy =
        n.height() > 0 && old.height() > 0 ? cut->pixelSize.height() / (n.height() * old.height()) : 1;
    // Every mark is kept where the cut puts it, also one that now reaches past the picture or
    // lies wholly outside it: marks may stand on a look's backdrop around the picture, so with a
    // look the part past the edge shows there (in the canvas and the saved picture alike), the
    // picture alone cuts it, and undoing the crop brings every mark back where it was.
    std::vector<AnnoShape> moved = m_engine.document().shapes();
    for (AnnoShape& shape : moved) {
        shape.x = (shape.x - origin.x()) * sx;
        shape.y = (shape.y - origin.y()) * sy;
        rescaleKind(shape, sx, sy, (sx + sy) / 2);
    }
    std::vector<ArrowBinding> bindings = m_engine.document().bindings();

    assign(m_baseImageURL, std::optional(cut->url), EditorProperty::baseImageURL);
    addOwnedFile(cut->url);
    setImageSize(QSizeF(cut->pixelSize));
    setPreviewFrom(cut->url);
    AnnoViewport viewport = m_engine.viewport();
    viewport.imageWidth = m_imageSize.width();
    viewport.imageHeight = m_imageSize.height();
    m_engine.setViewport(viewport);
    m_engine.replaceDocument(std::move(moved), std::move(bindings));

    std::vector<CropSnapshot> undo = m_cropUndoStack;
    undo.push_back(std::move(*before));
    setCropStacks(std::move(undo), {});
    resetCanvasViewport();
    setErrorMessage(std::nullopt);
    endCropMode();
}

void AnnotationEditorModel::undoCrop() {
    if (m_cropUndoStack.empty()) return;
    std::optional<CropSnapshot> current = makeCropSnapshot();
    if (!current) return setErrorMessage(std::string("Unable to preserve the image for crop redo."));
    std::vector<CropSnapshot> undo = m_cropUndoStack;
    CropSnapshot target = std::move(undo.back());
    undo.pop_back();
    std::vector<CropSnapshot> redo = m_cropRedoStack;
    redo.push_back(std::move(*current));
    setCropStacks(std::move(undo), std::move(redo));
    restoreCropSnapshot(target);
}

void AnnotationEditorModel::redoCrop() {
    if (m_cropRedoStack.empty()) return;
    std::optional<CropSnapshot> current = makeCropSnapshot();
    if (!current) return setErrorMessage(std::string("Unable to preserve the image for crop undo."));
    std::vector<CropSnapshot> redo = m_cropRedoStack;
    CropSnapshot target = std::move(redo.back());
    redo.pop_back();
    std::vector<CropSnapshot> undo = m_cropUndoStack;
    undo.push_back(std::move(*current));
    setCropStacks(std::move(undo), std::move(redo));
    restoreCropSnapshot(target);
}

void AnnotationEditorModel::undo() {
    if (m_isCropping) return;
    if (!m_engine.undoStack().empty()) return m_engine.undo();
    undoCrop();
}

void AnnotationEditorModel::redo() {
    if (m_isCropping) return;
    if (!m_engine.redoStack().empty()) return m_engine.redo();
    redoCrop();
}

}  // namespace annotation
