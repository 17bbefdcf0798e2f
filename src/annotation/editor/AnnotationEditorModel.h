#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "annotation/editor/AnnotationCanvasViewport.h"
#include "annotation/editor/AnnotationEditorServices.h"
#include "annotation/engine/CropGeometry.h"
#include "annotation/editor/EditorSnapshots.h"
#include "annotation/editor/SmartRedaction.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/AnnotationLookTransition.h"
#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/BoundedImageCache.h"
#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "foundation/Uuid.h"
#include "motion/MotionOverlayFrame.h"

namespace annotation {

struct AnnotationStylePreset;

// The observed properties of the editor model; `propertyChanged` names the one that changed.
enum class EditorProperty {
    revision,
    sourceURL,
    baseImageURL,
    previewImage,
    coveredPreviewImage,
    isPreviewDownscaled,
    imageSize,
    selectedTool,
    toolPickCount,
    selectedSwatch,
    strokeWidth,
    redactionDensity,
    lineDash,
    arrowIsCurved,
    arrowHasTwoHeads,
    boxIsRounded,
    markerSwatch,
    magnifierZoom,
    backgroundSettings,
    motionPreviewSettings,
    motionOverlay,
    appliedBackgroundPresetID,
    errorMessage,
    isCropping,
    cropRect,
    cropAspect,
    canvasViewport,
    textFontFamily,
    textFontSize,
    textIsBold,
    textIsItalic,
    textIsUnderline,
    textAlignment,
    cropUndoStack,
    cropRedoStack,
    ownedCropURLs,
    isCommitting,
    savedSnapshot,
    isSmartRedacting,
    smartRedactionRegions,
    smartRedactionScanURL,
    smartRedactionKinds,
    smartRedactionCover,
    smartRedactionShapeIDs,
};

// Alignment of new text as the settings store it: 0 left, 1 right, 2 centre, 3 justified,
// 4 natural.
enum class TextAlignment : std::int64_t { left = 0, right = 1, center = 2, justified = 3, natural = 4 };

// Why a save didn't happen.
struct EditorSaveError {
    enum class Kind { alreadySaving, renderFailed, encodeFailed, historyFailed, noHistory };
    Kind kind;
    std::string description;
};

enum class StepSize { small, medium, large };
// The step's diameter over the picture's longer side: 0.028, 0.039, 0.055.
double stepScale(StepSize size);

// `rect` in unit space of `container`; the unit rectangle when the container has no area.
QRectF normalizedRect(const QRectF& rect, const QRectF& container);

// The model behind one screenshot editor window: the picture and its files, the marks (in its
// engine), the tool and style of new marks, the look, crop mode with its own undo, the zoom,
// and the state last saved. Every observed property notifies only when its value changes
// (the crop stacks and the owned files always do). Numbers from outside (pointer points, typed
// values) are checked where they enter: a value that is not finite changes nothing.
// Main thread only; the flattening of a save runs off it and answers only while the model lives.
class AnnotationEditorModel : public QObject {
    Q_OBJECT

public:
    static constexpr double kPreviewImageMaxPixelSize = 2880;

    explicit AnnotationEditorModel(AnnotationEditorServices services, QObject* parent = nullptr);
    ~AnnotationEditorModel() override;

    AnnoEditor& engine() { return m_engine; }
    const AnnoEditor& engine() const { return m_engine; }

    // --- state -------------------------------------------------------------------------
    std::int64_t revision() const { return m_revision; }
    const std::optional<std::filesystem::path>& sourceURL() const { return m_sourceURL; }
    const std::optional<std::filesystem::path>& baseImageURL() const { return m_baseImageURL; }
    const QImage& previewImage() const { return m_previewImage; }
    // The picture as it will be saved, at the preview's size: the preview with its covers (the
    // blur and pixelate marks) drawn into its pixels. Every view of the picture (the canvas,
    // the look and tilt thumbnails, Motion's pages) starts from it, so none shows what a cover
    // hides. Made on first use after the preview or a cover changed, which notifies
    // `coveredPreviewImage`; the preview itself while no cover lies on it.
    const QImage& coveredPreviewImage() const;
    bool isPreviewDownscaled() const { return m_isPreviewDownscaled; }
    QSizeF imageSize() const { return m_imageSize; }
    AnnotationTool selectedTool() const { return m_selectedTool; }
    std::int64_t toolPickCount() const { return m_toolPickCount; }
    const AnnotationSwatch& selectedSwatch() const { return m_selectedSwatch; }
    double strokeWidth() const { return m_strokeWidth; }
    double redactionDensity() const { return m_redactionDensity; }
    DashStyle lineDash() const { return m_lineDash; }
    bool arrowIsCurved() const { return m_arrowIsCurved; }
    bool arrowHasTwoHeads() const { return m_arrowHasTwoHeads; }
    bool boxIsRounded() const { return m_boxIsRounded; }
    const AnnotationSwatch& markerSwatch() const { return m_markerSwatch; }
    double magnifierZoom() const { return m_magnifierZoom; }
    const AnnotationBackgroundSettings& backgroundSettings() const { return m_backgroundSettings; }
    void setBackgroundSettings(AnnotationBackgroundSettings settings);
    // The same change, shown moving along `transition` (at once without one).
    void setBackgroundSettings(AnnotationBackgroundSettings settings,
                               std::optional<LookTransition> transition);
    // How the last change of `backgroundSettings` is to be shown; read when it is told.
    const std::optional<LookTransition>& lookTransition() const { return m_lookTransition; }
    bool holdsWallpaperCacheLease() const { return m_wallpaperCacheLease != nullptr; }
    // A look shown on the canvas in place of `backgroundSettings` while Motion previews one.
    const std::optional<AnnotationBackgroundSettings>& motionPreviewSettings() const {
        return m_motionPreviewSettings;
    }
    void setMotionPreviewSettings(std::optional<AnnotationBackgroundSettings> settings);
    // The Motion titles and fade the canvas draws over the picture at the previewed instant.
    const std::optional<motion::MotionOverlayFrame>& motionOverlay() const { return m_motionOverlay; }
    void setMotionOverlay(std::optional<motion::MotionOverlayFrame> overlay);
    const std::optional<foundation::Uuid>& appliedBackgroundPresetID() const {
        return m_appliedBackgroundPresetID;
    }
    void setAppliedBackgroundPresetID(std::optional<foundation::Uuid> id);
    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<std::string> message);
    bool isCropping() const { return m_isCropping; }
    QRectF cropRect() const { return m_cropRect; }
    // The crop overlay moves the whole rectangle with this; it is kept inside the picture.
    void setCropRect(QRectF rect);
    CropAspectRatio cropAspect() const { return m_cropAspect; }
    const AnnotationCanvasViewport& canvasViewport() const { return m_canvasViewport; }
    // The canvas lays the viewport out and pans and pinches it directly.
    void setCanvasViewport(AnnotationCanvasViewport viewport);
    AnnoFontFamily textFontFamily() const { return m_textFontFamily; }
    double textFontSize() const { return m_textFontSize; }
    bool textIsBold() const { return m_textIsBold; }
    bool textIsItalic() const { return m_textIsItalic; }
    bool textIsUnderline() const { return m_textIsUnderline; }
    TextAlignment textAlignment() const { return m_textAlignment; }
    const std::vector<CropSnapshot>& cropUndoStack() const { return m_cropUndoStack; }
    const std::vector<CropSnapshot>& cropRedoStack() const { return m_cropRedoStack; }
    const std::set<std::filesystem::path>& ownedCropURLs() const { return m_ownedCropURLs; }
    bool isCommitting() const { return m_isCommitting; }
    const std::optional<EditSnapshot>& savedSnapshot() const { return m_savedSnapshot; }
    void markSaved(std::optional<EditSnapshot> snapshot);
    const std::optional<QPointF>& lastInteractionPlane() const { return m_lastInteractionPlane; }
    void setLastInteractionPlane(std::optional<QPointF> point) { m_lastInteractionPlane = point; }

    // --- canvas input --------------------------------------------------------------------
    // The first event of a drag on the canvas: `planePoint` is the pointer on the tilted
    // picture plane (nothing when it misses it), `location` in canvas view points,
    // `imageFrame` the picture's frame in view points. Ignored while cropping.
    void beginPress(std::optional<QPointF> planePoint, QPointF location, QRectF imageFrame);
    AnnoPointerHint hoverHint(std::optional<QPointF> planePoint, QPointF location, QRectF imageFrame);
    // The engine's event for a canvas point; reads the engine's viewport and the keys held.
    PointerInfo makePointerEvent(std::optional<QPointF> planePoint, QPointF location) const;
    // Drag and release of a gesture begun with beginPress; the release falls back on the last
    // plane point when it misses the plane.
    void dragPress(std::optional<QPointF> planePoint, QPointF location, QRectF imageFrame);
    void endPress(std::optional<QPointF> planePoint, QPointF location, QRectF imageFrame);
    // Takes the engine's tool as the selected tool when the engine changed it itself.
    void adoptEngineTool();
    // Where magnifier lenses may go, in picture pixels; nothing without a picture.
    std::optional<QRectF> magnifierLensBounds() const;
    // The click count the last press had (1 before any).
    std::int64_t lastClickCount() const { return m_lastPress ? m_lastPress->count : 1; }

    // --- tools and selection ---------------------------------------------------------------
    void selectTool(AnnotationTool tool);
    void syncStyleFromSelection();
    void deleteSelection();
    void clearSelection();

    // --- style ---------------------------------------------------------------------------
    void setSwatch(const AnnotationSwatch& swatch);
    void setMarkerSwatch(const AnnotationSwatch& swatch);
    void setStrokeWidth(double width);
    void setLineDash(DashStyle dash);
    void setArrowIsCurved(bool curved);
    void setArrowHasTwoHeads(bool twoHeads);
    void setBoxIsRounded(bool rounded);
    void setRedactionDensity(double density);
    void setMagnifierZoom(double zoom);
    void setTextFontFamily(AnnoFontFamily family);
    void setTextFontSize(double size);
    void setTextIsBold(bool bold);
    void setTextIsItalic(bool italic);
    void setTextIsUnderline(bool underline);
    void setTextAlignment(TextAlignment alignment);
    void toggleTextBold();
    void toggleTextItalic();
    void toggleTextUnderline();
    void saveStylePreset();
    void applyStoredStylePreset();

    // --- style targets ---------------------------------------------------------------------
    // The tool of the first selected mark; else the selected tool, nothing for `select`.
    std::optional<AnnotationTool> styleTargetTool() const;
    // Which controls apply: any selected mark that takes the style, else the tool's marks.
    bool usesColor() const;
    bool usesMarkerColor() const;
    bool usesStrokeWidth() const;
    bool usesArrowCurve() const;
    bool usesArrowHeads() const;
    bool usesRoundedCorners() const;
    bool usesLineDash() const;
    bool usesMagnifierZoom() const;
    bool usesNumberedSteps() const;
    bool usesRedactionDensity() const;
    // The one selected mark when it is text (plain or callout).
    std::optional<AnnoShape> selectedTextShape() const;
    bool showsTextStyle() const;
    double displayedTextFontSize() const;
    AnnoFontFamily displayedTextFontFamily() const;
    bool displayedTextIsBold() const;
    bool displayedTextIsItalic() const;
    bool displayedTextIsUnderline() const;

    // --- numbered steps --------------------------------------------------------------------
    std::int64_t displayedStepNumber() const;
    std::int64_t numberedStepCount() const;
    bool stepsAreInOrder() const;
    void adjustStepNumber(std::int64_t amount);
    void resetStepNumbering();
    StepSize numberedStepSize() const;
    void setNumberedStepSize(StepSize size);

    // --- zoom ----------------------------------------------------------------------------
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    void setZoomPercent(int percent);
    void zoomCanvas(double factor, QPointF at);
    void beginCanvasPinch(const AnnotationCanvasViewport& shown, QPointF at);
    void endCanvasPinch();
    QSizeF canvasContentSize() const;
    void resetCanvasViewport();

    // --- load, save ------------------------------------------------------------------------
    void load(const std::filesystem::path& url);
    void reset();
    void removeOwnedCropFiles();
    EditSnapshot currentEditSnapshot() const;
    bool hasUnsavedChanges() const;
    // Saves on the main thread, flattening off it; `done` gets the screenshot now holding the
    // save (nothing when there was nothing to save) and runs only while the model lives.
    using SaveResult = std::expected<std::optional<std::filesystem::path>, EditorSaveError>;
    void save(std::function<void(SaveResult)> done);
    // For an ending of the program: writes the unsaved marks and look into the screenshot's
    // document (and its base picture) as edits still to save, leaving the picture itself as it
    // was last saved, so the next opening shows them; kept, they count as saved here, so the
    // window closes without asking. Synchronous. True when nothing was left unsaved or the
    // edits are kept; false for a picture outside "History", while a save runs, or when the
    // files can't be written (printed).
    bool keepUnsavedEdits();
    // "Don't Save" of edits kept that way: a screenshot never saved goes back to having no
    // edits (its document and base picture go); one saved before keeps them, still to save.
    void dropKeptEdits();

    // --- smart redaction --------------------------------------------------------------------
    bool isSmartRedacting() const { return m_isSmartRedacting; }
    const std::vector<SmartRedactionRegion>& smartRedactionRegions() const {
        return m_smartRedactionRegions;
    }
    const std::optional<std::filesystem::path>& smartRedactionScanURL() const {
        return m_smartRedactionScanURL;
    }
    const std::set<SmartRedactionKind>& smartRedactionKinds() const { return m_smartRedactionKinds; }
    SmartRedactionCover smartRedactionCover() const { return m_smartRedactionCover; }
    // Stores the style too.
    void setSmartRedactionCover(SmartRedactionCover cover);
    const AnnoShapeIDSet& smartRedactionShapeIDs() const { return m_smartRedactionShapeIDs; }
    // Scans the picture shown for private details, one scan at a time; a result that no
    // longer fits the picture, or of a scan cancelled or replaced since, is dropped.
    void startSmartRedactionScan();
    void cancelSmartRedaction();
    // The regions belong to the picture shown.
    bool hasCurrentSmartRedactionScan() const;
    std::int64_t smartRedactionCount(SmartRedactionKind kind) const;
    // The regions of the chosen kinds, whatever marks lie over them.
    std::int64_t selectedSmartRedactionCount() const;
    void setSmartRedactionKind(SmartRedactionKind kind, bool included);
    // Covers the chosen regions in one undo step, replacing the covers placed before;
    // returns how many were placed.
    std::int64_t applySmartRedaction();
    // Removes the covers still present in one undo step; returns how many.
    std::int64_t clearSmartRedactionShapes();
    std::optional<AnnoShape> makeSmartRedactionShape(const SmartRedactionRegion& region) const;
    // Whether the engine's document still has a mark with `id`.
    bool documentContainsShape(const AnnoShapeID& id) const;

    // --- live text -------------------------------------------------------------------------
    ScreenshotLiveText& liveText() { return *m_liveText; }
    const ScreenshotLiveText& liveText() const { return *m_liveText; }
    // The picture Live Text reads: the base picture, else the opened file.
    const std::optional<std::filesystem::path>& liveTextImageURL() const {
        return m_baseImageURL ? m_baseImageURL : m_sourceURL;
    }
    // Turns Live Text on for the picture shown, leaving crop mode and the marks' selection.
    void startLiveText();

    // --- crop ----------------------------------------------------------------------------
    void beginCrop();
    void cancelCrop();
    void resetCropRect();
    void setCropAspect(CropAspectRatio aspect);
    QSize cropPixelSize() const;
    // Drags a crop handle to a point in unit picture space; Alt, or Ctrl with Shift, resizes
    // about the centre.
    void dragCropHandle(CropHandle handle, QPointF point);
    void applyCrop();
    void undoCrop();
    void redoCrop();
    // The window's Undo and Redo: the engine's marks first, then crops; nothing while cropping.
    void undo();
    void redo();

signals:
    void propertyChanged(annotation::EditorProperty property);

private:
    // Stores `value`; notifies only when it differs.
    template <typename T>
    bool assign(T& field, T value, EditorProperty property) {
        if (field == value) return false;
        field = std::move(value);
        emit propertyChanged(property);
        return true;
    }
    void bumpRevision();
    // The covered preview is made again on its next use.
    void dropCoveredPreview();
    // The covers of the last application that the document still has.
    AnnoShapeIDSet stillPresentCovers() const;
    Qt::KeyboardModifiers modifiers() const;
    std::int64_t countClick(QPointF location);
    void setEngineViewport(QRectF imageFrame);
    void updateEngineStyle(const std::function<void(AnnoCurrentStyle&)>& change);
    double longerImageSide() const;
    double strokePixels(double width) const;
    void setPreviewFrom(const std::optional<std::filesystem::path>& url);
    // Makes `next` the base picture after a save wrote it with the pixels of `previous`: the
    // private details found in `previous` stay current, and so do the covers placed over them.
    void moveBaseAfterSave(const std::filesystem::path& previous, const std::filesystem::path& next);
    void setImageSize(QSizeF size);
    void setCropStacks(std::vector<CropSnapshot> undo, std::vector<CropSnapshot> redo);
    void addOwnedFile(const std::filesystem::path& url);
    void endCropMode();
    std::optional<CropSnapshot> makeCropSnapshot();
    std::optional<std::filesystem::path> writeCropSnapshot(const std::filesystem::path& url);
    void restoreCropSnapshot(const CropSnapshot& snapshot);
    // The flattened picture of a save: written over the screenshot already, or a temporary
    // file for the main thread to put in place.
    struct FlattenedSave {
        std::filesystem::path file;
        bool isInPlace = false;
    };
    void finishSave(EditSnapshot snapshot, std::expected<FlattenedSave, EditorSaveError> flattened,
                    std::vector<AnnoShape> shapes, std::vector<ArrowBinding> bindings,
                    AnnotationBackgroundSettings look, const std::function<void(SaveResult)>& done);

    AnnotationEditorServices m_services;
    AnnoEditor m_engine;
    std::int64_t m_revision = 0;
    std::optional<std::filesystem::path> m_sourceURL;
    std::optional<std::filesystem::path> m_baseImageURL;
    QImage m_previewImage;
    // The covers drawn into the covered preview, and that preview once made.
    std::vector<AnnoShape> m_covers;
    mutable std::optional<QImage> m_coveredPreview;
    bool m_isPreviewDownscaled = false;
    QSizeF m_imageSize{0, 0};  // none before a picture loads, and after one that fails
    AnnotationTool m_selectedTool = AnnotationTool::rectangle;
    std::int64_t m_toolPickCount = 0;
    AnnotationSwatch m_selectedSwatch = AnnotationSwatch::defaultRed();
    double m_strokeWidth = 4;
    double m_redactionDensity = 0.55;
    DashStyle m_lineDash = DashStyle::solid;
    bool m_arrowIsCurved = false;
    bool m_arrowHasTwoHeads = false;
    bool m_boxIsRounded = false;
    AnnotationSwatch m_markerSwatch = AnnotationSwatch::defaultMarker();
    double m_magnifierZoom = 2;
    AnnotationBackgroundSettings m_backgroundSettings;
    std::optional<LookTransition> m_lookTransition;
    // While a screenshot is open, decoded wallpapers stay in the renderer's shared store (it
    // empties itself when the last lease goes).
    std::unique_ptr<BoundedImageCache::Lease> m_wallpaperCacheLease;
    std::optional<AnnotationBackgroundSettings> m_motionPreviewSettings;
    std::optional<motion::MotionOverlayFrame> m_motionOverlay;
    std::optional<foundation::Uuid> m_appliedBackgroundPresetID;
    std::optional<std::string> m_errorMessage;
    bool m_isCropping = false;
    QRectF m_cropRect{0, 0, 1, 1};
    CropAspectRatio m_cropAspect = CropAspectRatio::freeform;
    AnnotationCanvasViewport m_canvasViewport;
    AnnoFontFamily m_textFontFamily = AnnoFontFamily::pro;
    double m_textFontSize = 48;
    bool m_textIsBold = true;
    bool m_textIsItalic = false;
    bool m_textIsUnderline = false;
    TextAlignment m_textAlignment = TextAlignment::left;
    std::vector<CropSnapshot> m_cropUndoStack;
    std::vector<CropSnapshot> m_cropRedoStack;
    std::set<std::filesystem::path> m_ownedCropURLs;
    bool m_isCommitting = false;
    std::optional<EditSnapshot> m_savedSnapshot;
    struct Press {
        double time = 0;
        QPointF location;
        std::int64_t count = 1;
    };
    std::optional<Press> m_lastPress;
    std::optional<QPointF> m_lastInteractionPlane;
    bool m_isSmartRedacting = false;
    std::vector<SmartRedactionRegion> m_smartRedactionRegions;
    std::optional<std::filesystem::path> m_smartRedactionScanURL;
    std::set<SmartRedactionKind> m_smartRedactionKinds;
    SmartRedactionCover m_smartRedactionCover = SmartRedactionCover::blur;
    AnnoShapeIDSet m_smartRedactionShapeIDs;
    foundation::CancellationSeries m_smartRedactionScans;
    ScreenshotLiveText* m_liveText;  // a child of the model

    // A save whose files the render queue writes in place, until its answer comes: should the
    // model go first, its destructor marks the row edited once `written` is set.
    struct InPlaceSave {
        std::filesystem::path screenshot;
        std::shared_ptr<std::atomic<bool>> written;
    };
    std::optional<InPlaceSave> m_unansweredSave;

    foundation::Lifetime m_lifetime;
    // Last: their destructors finish a running job before anything above goes.
    foundation::SerialQueue m_renderQueue{"annotation.editor.flatten"};
    foundation::SerialQueue m_scanQueue{"annotation.editor.redaction-scan"};
};

}  // namespace annotation
