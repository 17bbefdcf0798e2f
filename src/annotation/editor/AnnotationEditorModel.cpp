#include "annotation/editor/AnnotationEditorModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include <QGuiApplication>
#include <QStyleHints>

#include "annotation/editor/RedactedArea.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "library/ScreenshotHistoryStore.h"

namespace annotation {

namespace {

bool finitePoint(QPointF point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

bool finiteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

QRectF normalizedRect(const QRectF& rect, const QRectF& container) {
    if (!(container.width() > 0) || !(container.height() > 0)) return {0, 0, 1, 1};
    return {(rect.left() - container.left()) / container.width(),
            (rect.top() - container.top()) / container.height(), rect.width() / container.width(),
            rect.height() / container.height()};
}

AnnotationEditorModel::AnnotationEditorModel(AnnotationEditorServices services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_liveText(new ScreenshotLiveText(m_services.liveText, m_services.poster, this)) {
    // Both callbacks end with the model: the engine is its member and goes first.
    m_engine.setOnChange([this] { bumpRevision(); });
    m_engine.setLensBounds([this]() -> std::optional<Box> {
        const auto bounds = magnifierLensBounds();
        if (!bounds) return std::nullopt;
        return Box{bounds->x(), bounds->y(), bounds->width(), bounds->height()};
    });
    if (!m_services.resolveWallpaper) m_services.resolveWallpaper = BundledWallpapers::resolvedURL;
    m_smartRedactionKinds = loadHiddenKinds(m_services.defaults);
    m_smartRedactionCover = loadCover(m_services.defaults);
}

AnnotationEditorModel::~AnnotationEditorModel() {
    m_lifetime.end();
    // The search in flight stops early instead of holding up the close.
    m_smartRedactionScans.cancel();
    // A save that wrote its files but can no longer answer still marks its row edited.
    m_renderQueue.drain();
    if (m_unansweredSave && *m_unansweredSave->written && m_services.history) {
        m_services.history->finishEditedSave(m_unansweredSave->screenshot);
    }
    m_engine.setOnChange({});
    m_engine.setLensBounds({});
}

void AnnotationEditorModel::bumpRevision() {
    const std::vector<AnnoShape>& shapes = m_engine.document().shapes();
    m_liveText->setHiddenArea(redactedArea(shapes));
    std::vector<AnnoShape> covers;
    std::ranges::copy_if(shapes, std::back_inserter(covers), isCover);
    const bool coversChanged = covers != m_covers;
    m_covers = std::move(covers);
    ++m_revision;
    // Before the revision: what redraws on it finds the new covers in the picture.
    if (coversChanged) dropCoveredPreview();
    emit propertyChanged(EditorProperty::revision);
}

void AnnotationEditorModel::dropCoveredPreview() {
    m_coveredPreview.reset();
    emit propertyChanged(EditorProperty::coveredPreviewImage);
}

const QImage& AnnotationEditorModel::coveredPreviewImage() const {
    if (!m_coveredPreview) m_coveredPreview = coveredPicture(m_previewImage, m_imageSize, m_covers);
    return *m_coveredPreview;
}

Qt::KeyboardModifiers AnnotationEditorModel::modifiers() const {
    if (m_services.modifiers) return m_services.modifiers();
    return QGuiApplication::queryKeyboardModifiers();
}

// --- plain setters -------------------------------------------------------------------------

void AnnotationEditorModel::setBackgroundSettings(AnnotationBackgroundSettings settings) {
    setBackgroundSettings(std::move(settings), std::nullopt);
}

void AnnotationEditorModel::setBackgroundSettings(AnnotationBackgroundSettings settings,
                                                  std::optional<LookTransition> transition) {
    if (settings == m_backgroundSettings) return;
    m_lookTransition = transition;
    assign(m_backgroundSettings, std::move(settings), EditorProperty::backgroundSettings);
}

void AnnotationEditorModel::setMotionPreviewSettings(
    std::optional<AnnotationBackgroundSettings> settings) {
    assign(m_motionPreviewSettings, std::move(settings), EditorProperty::motionPreviewSettings);
}

void AnnotationEditorModel::setMotionOverlay(std::optional<motion::MotionOverlayFrame> overlay) {
    assign(m_motionOverlay, std::move(overlay), EditorProperty::motionOverlay);
}

void AnnotationEditorModel::setAppliedBackgroundPresetID(std::optional<foundation::Uuid> id) {
    assign(m_appliedBackgroundPresetID, id, EditorProperty::appliedBackgroundPresetID);
}

void AnnotationEditorModel::setErrorMessage(std::optional<std::string> message) {
    assign(m_errorMessage, std::move(message), EditorProperty::errorMessage);
}

void AnnotationEditorModel::setCropRect(QRectF rect) {
    if (!finiteRect(rect)) return;
    rect = rect.normalized().intersected(QRectF(0, 0, 1, 1));
    assign(m_cropRect, rect, EditorProperty::cropRect);
}

void AnnotationEditorModel::setCanvasViewport(AnnotationCanvasViewport viewport) {
    assign(m_canvasViewport, std::move(viewport), EditorProperty::canvasViewport);
}

void AnnotationEditorModel::markSaved(std::optional<EditSnapshot> snapshot) {
    assign(m_savedSnapshot, std::move(snapshot), EditorProperty::savedSnapshot);
}

// --- canvas input --------------------------------------------------------------------------

void AnnotationEditorModel::setEngineViewport(QRectF imageFrame) {
    if (!finiteRect(imageFrame)) return;
    m_engine.setViewport({Box{imageFrame.x(), imageFrame.y(), imageFrame.width(), imageFrame.height()},
                          m_imageSize.width(), m_imageSize.height()});
}

PointerInfo AnnotationEditorModel::makePointerEvent(std::optional<QPointF> planePoint,
                                                    QPointF location) const {
    const AnnoViewport& viewport = m_engine.viewport();
    const Box& frame = viewport.imageFrame;
    double scale = 1;
    if (viewport.imageWidth > 0 && frame.w > 0) scale = frame.w / viewport.imageWidth;
    const auto page = [&](QPointF p) -> Vec {
        if (scale == 0) return {p.x(), p.y(), 1};
        return {(p.x() - frame.x) / scale, (p.y() - frame.y) / scale, 1};
    };
    const auto view = [](QPointF p) -> Vec { return {p.x(), p.y(), 1}; };
    const Qt::KeyboardModifiers keys = modifiers();
    PointerInfo event;
    const QPointF primary = planePoint.value_or(location);
    event.screenPoint = view(primary);
    event.pagePoint = page(primary);
    event.pressure = 0.5;
    event.shift = keys.testFlag(Qt::ShiftModifier);
    event.alt = keys.testFlag(Qt::AltModifier);
    event.command = keys.testFlag(Qt::ControlModifier);
    event.clickCount = 1;
    event.canvasScreenPoint = view(location);
    event.canvasPagePoint = page(location);
    if (planePoint) {
        event.pictureScreenPoint = view(*planePoint);
        event.picturePagePoint = page(*planePoint);
    }
    return event;
}

std::int64_t AnnotationEditorModel::countClick(QPointF location) {
    const double now = m_services.uptime
                           ? m_services.uptime()
                           : std::chrono::duration<double>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const double interval = m_services.doubleClickInterval
                                ? m_services.doubleClickInterval()
                                : QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    std::int64_t count = 1;
    if (m_lastPress && now - m_lastPress->time <= interval &&
        std::hypot(location.x() - m_lastPress->location.x(),
                   location.y() - m_lastPress->location.y()) <= 5) {
        count = m_lastPress->count + 1;
    }
    m_lastPress = Press{now, location, count};
    return count;
}

void AnnotationEditorModel::adoptEngineTool() {
    assign(m_selectedTool, m_engine.tool(), EditorProperty::selectedTool);
}

void AnnotationEditorModel::beginPress(std::optional<QPointF> planePoint, QPointF location,
                                       QRectF imageFrame) {
    if (m_isCropping) return;
    if (!finitePoint(location) || (planePoint && !finitePoint(*planePoint))) return;
    setEngineViewport(imageFrame);
    m_lastInteractionPlane = planePoint;
    PointerInfo event = makePointerEvent(planePoint, location);
    event.clickCount = static_cast<int>(std::min<std::int64_t>(countClick(location), 1000));
    m_engine.pointerDown(event);
    adoptEngineTool();
    syncStyleFromSelection();
}

AnnoPointerHint AnnotationEditorModel::hoverHint(std::optional<QPointF> planePoint, QPointF location,
                                                 QRectF imageFrame) {
    if (m_isCropping) return AnnoPointerHint::plain;
    if (!finitePoint(location) || (planePoint && !finitePoint(*planePoint))) {
        return AnnoPointerHint::plain;
    }
    setEngineViewport(imageFrame);
    return m_engine.pointerHint(makePointerEvent(planePoint, location));
}

void AnnotationEditorModel::dragPress(std::optional<QPointF> planePoint, QPointF location,
                                      QRectF imageFrame) {
    if (m_isCropping) return;
    if (!finitePoint(location) || (planePoint && !finitePoint(*planePoint))) return;
    setEngineViewport(imageFrame);
    if (planePoint) m_lastInteractionPlane = planePoint;
    m_engine.pointerMove(makePointerEvent(planePoint, location));
    adoptEngineTool();
}

void AnnotationEditorModel::endPress(std::optional<QPointF> planePoint, QPointF location,
                                     QRectF imageFrame) {
    if (m_isCropping) return;
    if (!finitePoint(location) || (planePoint && !finitePoint(*planePoint))) return;
    setEngineViewport(imageFrame);
    m_engine.pointerUp(makePointerEvent(planePoint ? planePoint : m_lastInteractionPlane, location));
    m_lastInteractionPlane.reset();
    adoptEngineTool();
    syncStyleFromSelection();
}

std::optional<QRectF> AnnotationEditorModel::magnifierLensBounds() const {
    if (!(m_imageSize.width() > 0) || !(m_imageSize.height() > 0)) return std::nullopt;
    const auto metrics = m_backgroundSettings.metrics(m_imageSize);
    const QRectF picture = metrics.imageRect;
    if (!(picture.width() > 0) || !(picture.height() > 0)) return std::nullopt;
    const QRectF region = m_backgroundSettings.needsBackdropScene()
                              ? QRectF(QPointF(0, 0), metrics.canvasSize)
                              : picture;
    const QRectF n = normalizedRect(region, picture);
    return QRectF(n.x() * m_imageSize.width(), n.y() * m_imageSize.height(),
                  n.width() * m_imageSize.width(), n.height() * m_imageSize.height());
}

// --- tools and selection -------------------------------------------------------------------

void AnnotationEditorModel::selectTool(AnnotationTool tool) {
    m_liveText->reset();
    assign(m_selectedTool, tool, EditorProperty::selectedTool);
    ++m_toolPickCount;
    emit propertyChanged(EditorProperty::toolPickCount);
    m_engine.setTool(tool);
    saveStylePreset();
}

// --- live text -----------------------------------------------------------------------------

void AnnotationEditorModel::startLiveText() {
    if (m_liveText->isActive() || m_imageSize.isEmpty()) return;
    const std::optional<std::filesystem::path> url = liveTextImageURL();
    if (!url) return;
    cancelCrop();
    m_engine.endTextEditing();
    m_engine.clearSelection();
    m_liveText->activate();
    m_liveText->read(url);
}

void AnnotationEditorModel::deleteSelection() {
    if (m_engine.selectedIds().empty()) return;
    m_engine.pushUndo();
    m_engine.document().removeShapes(m_engine.selectedIds());
    m_engine.setSelectedIds({});
    m_engine.endTextEditing();
    bumpRevision();
}

void AnnotationEditorModel::clearSelection() {
    m_engine.endTextEditing();
    if (m_engine.selectedIds().empty()) return;
    m_engine.setSelectedIds({});
    bumpRevision();
}

// --- zoom ----------------------------------------------------------------------------------

void AnnotationEditorModel::zoomIn() {
    AnnotationCanvasViewport viewport = m_canvasViewport;
    viewport.zoom(viewport.scale * 1.25);
    m_canvasViewport = std::move(viewport);
    emit propertyChanged(EditorProperty::canvasViewport);
}

void AnnotationEditorModel::zoomOut() {
    AnnotationCanvasViewport viewport = m_canvasViewport;
    viewport.zoom(viewport.scale * 0.8);
    m_canvasViewport = std::move(viewport);
    emit propertyChanged(EditorProperty::canvasViewport);
}

void AnnotationEditorModel::zoomToFit() {
    m_canvasViewport.fit();
    emit propertyChanged(EditorProperty::canvasViewport);
}

void AnnotationEditorModel::setZoomPercent(int percent) {
    if (!m_canvasViewport.layout) return;
    m_canvasViewport.zoom(percent / (m_canvasViewport.layout->displayScale * 100));
    emit propertyChanged(EditorProperty::canvasViewport);
}

void AnnotationEditorModel::zoomCanvas(double factor, QPointF at) {
    if (!std::isfinite(factor) || !(factor > 0)) return;
    m_canvasViewport.zoom(m_canvasViewport.scale * factor, at);
    emit propertyChanged(EditorProperty::canvasViewport);
}

void AnnotationEditorModel::beginCanvasPinch(const AnnotationCanvasViewport& shown, QPointF at) {
    AnnotationCanvasViewport viewport = shown;
    viewport.beginPinch(at);
    setCanvasViewport(std::move(viewport));
}

void AnnotationEditorModel::endCanvasPinch() {
    if (!m_canvasViewport.pinch) return;
    m_canvasViewport.pinch.reset();
    emit propertyChanged(EditorProperty::canvasViewport);
}

QSizeF AnnotationEditorModel::canvasContentSize() const {
    return m_motionPreviewSettings.value_or(m_backgroundSettings).metrics(m_imageSize)
        .canvasSize;
}

void AnnotationEditorModel::resetCanvasViewport() { setCanvasViewport({}); }

}  // namespace annotation
