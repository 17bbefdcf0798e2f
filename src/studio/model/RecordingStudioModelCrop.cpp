// Crop commands: the crop edit of the preview (begin, shape, reset, move, handle drags, cancel)
// and its one undoable step, "Crop Video". The frame is edited in unit video space; the geometry
// is the screenshot crop's, with the Studio's least crop of 24 video pixels a side.

#include <algorithm>
#include <cmath>

#include <QGuiApplication>

#include "annotation/engine/CropGeometry.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kLeastCropPixels = 24;
constexpr double kCropPaddingCap = 0.475;

QRectF toQRect(const UnitRect& r) { return {r.x, r.y, r.width, r.height}; }
UnitRect toUnitRect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
UnitRect normalized(const UnitRect& r) { return toUnitRect(normalizedVideoCrop(toQRect(r))); }

double leastCropSide(double pixels) { return pixels <= 1 ? 1.0 : std::min(kLeastCropPixels / pixels, 1.0); }

}  // namespace

QSizeF RecordingStudioModel::minimumVideoCrop() const {
    return {leastCropSide(m_videoSize.width()), leastCropSide(m_videoSize.height())};
}

bool RecordingStudioModel::isSymmetricCropDrag() const {
    const Qt::KeyboardModifiers keys =
        m_services.keyboardModifiers ? m_services.keyboardModifiers() : QGuiApplication::queryKeyboardModifiers();
    return keys.testFlag(Qt::AltModifier) || (keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::ShiftModifier));
}

double RecordingStudioModel::videoAspectRatio() const {
    return m_videoSize.height() > 0 ? m_videoSize.width() / m_videoSize.height() : 1.0;
}

void RecordingStudioModel::beginVideoCrop() {
    if (m_isCroppingVideo || !m_isLoaded) return;
    if (!(m_videoSize.width() > 0) || !(m_videoSize.height() > 0)) return;
    pause();
    setWorkingVideoCropRect(m_videoCropRect);
    setVideoCropAspect(annotation::CropAspectRatio::freeform);
    setCroppingVideo(true);
}

void RecordingStudioModel::cancelVideoCrop() {
    if (!m_isCroppingVideo) return;
    setWorkingVideoCropRect(m_videoCropRect);
    setVideoCropAspect(annotation::CropAspectRatio::freeform);
    setCroppingVideo(false);
}

void RecordingStudioModel::resetVideoCrop() {
    if (!m_isCroppingVideo) return;
    QRectF whole(0, 0, 1, 1);
    if (const auto aspect = annotation::normalizedAspect(m_videoCropAspect, m_videoSize)) {
        whole = annotation::fittedCropRect(whole, *aspect);
    }
    setWorkingVideoCropRect(toUnitRect(whole));
}

void RecordingStudioModel::setVideoCropAspect(annotation::CropAspectRatio aspect) {
    write(StudioProperty::videoCropAspect, m_videoCropAspect, aspect);
    if (!m_isCroppingVideo) return;
    if (const auto ratio = annotation::normalizedAspect(aspect, m_videoSize)) {
        const QRectF working = toQRect(m_workingVideoCropRect).normalized();
        setWorkingVideoCropRect(toUnitRect(annotation::fittedCropRect(working, *ratio)));
    }
}

void RecordingStudioModel::moveVideoCrop(const UnitRect& start, QSizeF translation) {
    if (!m_isCroppingVideo) return;
    // The unit square is the frame the translation is measured on.
    const QRectF moved = annotation::movedCropRect(toQRect(start), QPointF(translation.width(), translation.height()),
                                                   QRectF(0, 0, 1, 1));
    setWorkingVideoCropRect(toUnitRect(moved));
}

void RecordingStudioModel::dragVideoCropHandle(annotation::CropHandle handle, UnitPoint point) {
    if (!m_isCroppingVideo) return;
    const auto mode =
        isSymmetricCropDrag() ? annotation::CropDragMode::aboutCentre : annotation::CropDragMode::fromOppositeEdge;
    const QRectF dragged =
        annotation::draggedCropRect(toQRect(m_workingVideoCropRect).normalized(), handle, QPointF(point.x, point.y),
                                    m_videoSize, m_videoCropAspect, mode, minimumVideoCrop());
    setWorkingVideoCropRect(toUnitRect(dragged));
}

void RecordingStudioModel::applyVideoCrop() {
    if (!m_isCroppingVideo) return;
    const UnitRect crop = normalized(m_workingVideoCropRect);
    setCroppingVideo(false);
    setVideoCropAspect(annotation::CropAspectRatio::freeform);
    setWorkingVideoCropRect(crop);
    setVideoCrop(crop, "Crop Video");
}

void RecordingStudioModel::setVideoCrop(UnitRect rect, const std::string& actionName) {
    const UnitRect crop = normalized(rect);
    if (crop == m_videoCropRect) return;
    registerUndo(actionName, [previous = m_videoCropRect, actionName](RecordingStudioModel& model) {
        model.setVideoCrop(previous, actionName);
    });
    setVideoCropRect(crop);
}

QSizeF RecordingStudioModel::videoCropPixelSize() const {
    const UnitRect& shown = m_isCroppingVideo ? m_workingVideoCropRect : m_videoCropRect;
    return {std::round(shown.width * m_videoSize.width()), std::round(shown.height * m_videoSize.height())};
}

QSizeF RecordingStudioModel::cropEditingCanvasSize() const {
    if (!m_isCroppingVideo || m_exportAspect != ExportAspectPreset::original) return canvasSize();
    const double padding = std::min(m_style.padding, kCropPaddingCap);
    if (!(padding > 0)) return m_videoSize;
    const double shorter = std::min(m_videoSize.width(), m_videoSize.height());
    const double added = 2 * shorter * padding / (1 - 2 * padding);
    return {m_videoSize.width() + added, m_videoSize.height() + added};
}

}  // namespace studio
