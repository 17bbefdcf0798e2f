// The output canvas and what is measured on it: its size, how much the whole frame is
// magnified inside the card, what the preview shows at a moment, the pointer's reference size,
// and the corners a camera bubble snaps to.

#include <algorithm>
#include <cmath>

#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kPaddingCap = 0.475;
constexpr double kLeastScreenScale = 0.05;
constexpr double kAspectMatch = 0.01;
constexpr double kCornerMargin = 0.035;  // of the canvas's shorter side
constexpr double kCornerTolerance = 0.01;
constexpr double kLeastBubbleSide = 24;

double boundedPadding(double padding) { return padding > 0 ? std::min(padding, kPaddingCap) : 0.0; }

QRectF cropOf(const UnitRect& rect) { return normalizedVideoCrop(QRectF(rect.x, rect.y, rect.width, rect.height)); }

}  // namespace

QSizeF RecordingStudioModel::canvasSize() const { return canvasSize(m_style.camera); }

QSizeF RecordingStudioModel::canvasSize(const RecordingCameraBubbleSettings& camera) const {
    // The same sizes a saved session renders at: the preset's shape cut from the video, or the
    // video with its crop, the smallest padding of its pieces and a camera beside it.
    if (m_exportAspect != ExportAspectPreset::original) return outputSize(m_exportAspect, m_videoSize);
    RecordingStudioStyle style = m_style;
    style.camera = camera;
    return ownShapeCanvasSize(std::move(style), m_pieceLooks, m_clipTimeline, m_videoSize, cropOf(m_videoCropRect),
                              m_hasCameraVideo);
}

bool RecordingStudioModel::fitContentAspect() const {
    return m_exportAspect == ExportAspectPreset::original || m_exportAspectMode == ExportAspectContentMode::fit;
}

double RecordingStudioModel::contentMagnification() const {
    const QSizeF canvas = canvasSize();
    const double cw = canvas.width();
    const double ch = canvas.height();
    const double s = std::min(cw, ch);
    const double p = m_style.padding;
    const bool preset = m_exportAspect != ExportAspectPreset::original;
    QSizeF area;
    if (preset) {
        const double k = std::max(0.05, 1 - 2 * std::round(p * s) / s);
        area = QSizeF(std::round(cw * k), std::round(ch * k));
    } else {
        const double b = boundedPadding(p);
        area = QSizeF(cw - 2 * s * b, ch - 2 * s * b);
    }
    const QRectF r = cropOf(m_videoCropRect);
    const bool cropped = isActiveVideoCrop(r);
    const double vh = m_videoSize.height();
    const double a = vh > 0 ? m_videoSize.width() / vh : (ch > 0 ? cw / ch : 1.0);
    const double v = vh > 0 ? m_videoSize.width() / vh : 0.0;

    QSizeF card = area;
    if (preset) {
        double l = 0;
        if (cropped) {
            l = a * r.width() / r.height();
        } else if (v > 0 && fitContentAspect()) {
            l = v;
        }
        if (l > 0) {
            const double h = std::min(area.width() / l, area.height());
            card = QSizeF(std::round(l * h), std::round(h));
        }
    } else if (vh > 0 && v > 0 && area.height() > 0) {
        const double l = cropped ? v * r.width() / r.height() : v;
        if (std::abs(area.width() / area.height() / l - 1) > kAspectMatch) {
            const double h = std::min(area.width() / l, area.height());
            card = QSizeF(l * h, h);
        }
    }

    QSizeF fill = card;
    if (cropped && preset) {
        fill = QSizeF(card.width() / r.width(), card.height() / r.height());
    } else if (cropped) {
        const double h = std::max(card.height() / r.height(), card.width() / (r.width() * a));
        fill = QSizeF(a * h, h);
    } else if (vh > 0 && v > 0 && card.height() > 0) {
        const double h = std::max(card.height(), card.width() / v);
        fill = QSizeF(v * h, h);
    }
    if (!(card.width() > 0) || !(card.height() > 0)) return 1;
    return std::max({1.0, fill.width() / card.width(), fill.height() / card.height()});
}

PreviewViewport RecordingStudioModel::previewViewport(double editorTime) const {
    double magnification = 1;
    UnitPoint anchor{0.5, 0.5};
    const ReframeTrack* reframe = m_previewReframe && m_previewReframe->track ? &*m_previewReframe->track : nullptr;
    if (reframe || m_zoomEnabled) {
        const zoom::ViewportFrame frame = reframe ? reframe->frame(editorTime) : m_viewportTimeline->frame(editorTime);
        magnification = frame.magnification;
        anchor = UnitPoint{frame.anchor.x, frame.anchor.y};
    }
    // The crop tool shows the whole frame, so a mark made meanwhile is sized for that view.
    const UnitRect crop = m_isCroppingVideo ? UnitRect{0, 0, 1, 1} : m_videoCropRect;
    const CropZoom zoomed = videoCropZoom(magnification, anchor, QRectF(crop.x, crop.y, crop.width, crop.height));
    return PreviewViewport{zoomed.magnification, zoomed.anchor};
}

std::shared_ptr<const render::StudioFrameViewport> RecordingStudioModel::previewFrameViewport() const {
    std::optional<ReframeTrack> reframe;
    if (m_previewReframe) reframe = m_previewReframe->track;
    if (!reframe && !m_zoomEnabled) return nullptr;
    return render::makeFrameViewport(zoomViewport(), std::move(reframe));
}

std::shared_ptr<const recorder::PointerTimeline> RecordingStudioModel::makeSynthesizedPointerTimeline(
    const RecordingClipTimeline& clipTimeline) const {
    constexpr double kIdleCursorDelay = 1.5;
    return std::make_shared<const recorder::PointerTimeline>(recorder::PointerTimeline::make(
        m_pointerCapture, m_sourceDuration, m_videoSize, m_style.cursorSmoothing, m_services.fallbackPointer,
        m_style.hidesIdleCursor ? std::optional(kIdleCursorDelay) : std::nullopt, &clipTimeline));
}

std::shared_ptr<const recorder::PointerTimeline> RecordingStudioModel::makeFocusPointerTimeline(
    const RecordingClipTimeline& clipTimeline) const {
    if (m_pointerCapture.travel.empty() && m_pointerCapture.presses.empty()) return nullptr;
    return std::make_shared<const recorder::PointerTimeline>(
        recorder::PointerTimeline::make(m_pointerCapture, m_sourceDuration, m_videoSize, CursorSmoothing::smooth,
                                        m_services.fallbackPointer, std::nullopt, &clipTimeline));
}

void RecordingStudioModel::moveCamera(UnitPoint requested, double editorTime,
                                      const std::function<UnitPoint(UnitPoint)>& placing) {
    const UnitPoint center = placing ? placing(requested) : requested;
    if (const auto location = m_clipTimeline.location(editorTime)) {
        const auto look = m_pieceLooks.find(location->segmentID);
        if (look != m_pieceLooks.end() && look->second.camera) {
            RecordingPieceLook entry = look->second;
            entry.camera->center = center;
            setPieceLookEntry(location->segmentID, entry);
            return;
        }
    }
    RecordingStudioStyle style = m_style;
    style.camera.center = center;
    setStyle(std::move(style));
}

// --- Camera corners --------------------------------------------------------------------------

UnitPoint RecordingStudioModel::cameraCenter(CameraCorner corner, const RecordingCameraBubbleSettings& camera) const {
    return cameraCenter(corner, camera, canvasSize());
}

UnitPoint RecordingStudioModel::cameraCenter(CameraCorner corner, const RecordingCameraBubbleSettings& camera,
                                             QSizeF canvas) const {
    const double W = canvas.width();
    const double H = canvas.height();
    if (!(W > 0) || !(H > 0)) return camera.center;
    const double m = std::min(W, H);
    const double p = m_style.padding;
    const bool original = m_exportAspect == ExportAspectPreset::original;
    QSizeF area;
    if (original) {
        const double q = boundedPadding(p);
        area = QSizeF(W - 2 * q * m, H - 2 * q * m);
    } else {
        const double inset = std::round(p * m);
        const double s = std::max(1 - 2 * inset / m, kLeastScreenScale);
        area = QSizeF(std::round(W * s), std::round(H * s));
    }
    const QRectF c = cropOf(m_videoCropRect);
    const bool cropped = isActiveVideoCrop(c);
    const double vh = m_videoSize.height();
    const double videoAspect = vh > 0 ? m_videoSize.width() / vh : 1.0;
    QPointF origin;
    if (!original) {
        double a = 0;
        if (cropped) {
            a = (vh > 0 ? videoAspect : W / H) * c.width() / c.height();
        } else if (vh > 0 && m_exportAspectMode == ExportAspectContentMode::fit) {
            a = videoAspect;
        }
        if (a > 0) {
            const double h = std::min(area.width() / a, area.height());
            area = QSizeF(std::round(a * h), std::round(h));
        }
        origin = QPointF(std::round((W - area.width()) / 2), std::round((H - area.height()) / 2));
    } else {
        if (vh > 0 && videoAspect > 0 && area.height() > 0) {
            const double a = cropped ? videoAspect * c.width() / c.height() : videoAspect;
            if (std::abs(area.width() / area.height() / a - 1) > kAspectMatch) {
                const double h = std::min(area.width() / a, area.height());
                area = QSizeF(a * h, h);
            }
        }
        origin = QPointF((W - area.width()) / 2, (H - area.height()) / 2);
    }
    QRectF card(origin, area);
    if (!(card.width() > 0)) card = QRectF(0, 0, W, H);

    const double side = std::max(camera.size * m, kLeastBubbleSide);
    double bw = side;
    double bh = side;
    switch (camera.layout) {
    case RecordingCameraLayout::portrait: bw = 0.75 * side; break;
    case RecordingCameraLayout::wide: bh = 0.75 * side; break;
    case RecordingCameraLayout::cutout: bh = 0.72 * side; break;
    default: break;
    }
    const double margin = kCornerMargin * m;
    const bool left = corner == CameraCorner::topLeft || corner == CameraCorner::bottomLeft;
    const bool top = corner == CameraCorner::topLeft || corner == CameraCorner::topRight;
    const double x = left ? card.left() + margin + bw / 2 : card.right() - margin - bw / 2;
    const double y = top ? card.top() + margin + bh / 2 : card.bottom() - margin - bh / 2;
    const auto unit = [](double v) { return v > 0 ? std::min(v, 1.0) : 0.0; };
    return UnitPoint{unit(x / W), unit(y / H)};
}

std::optional<RecordingStudioModel::CameraCorner> RecordingStudioModel::cameraCorner(
    const RecordingCameraBubbleSettings& camera) const {
    for (CameraCorner corner : {CameraCorner::topLeft, CameraCorner::topRight, CameraCorner::bottomLeft,
                                CameraCorner::bottomRight}) {
        const UnitPoint center = cameraCenter(corner, camera);
        if (std::abs(center.x - camera.center.x) < kCornerTolerance &&
            std::abs(center.y - camera.center.y) < kCornerTolerance) {
            return corner;
        }
    }
    return std::nullopt;
}

}  // namespace studio
