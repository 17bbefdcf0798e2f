#include "annotation/editor/AnnotationCanvasViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QRectF>

namespace annotation {

namespace {

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

double AnnotationCanvasViewport::minScale() const {
    return 0.1 / (layout ? layout->displayScale : 1);
}

double AnnotationCanvasViewport::maxScale() const {
    return 10 / (layout ? layout->displayScale : 1);
}

int AnnotationCanvasViewport::zoomPercent() const {
    if (!layout) return 100;
    return static_cast<int>(std::lround(layout->displayScale * scale * 100));
}

QPointF AnnotationCanvasViewport::clampedAnchor(QPointF point) const {
    const QRectF visible(QPointF(0, 0), layout->viewportSize);
    const QRectF canvas(origin, layout->canvasSize * scale);
    const QRectF shown = visible.intersected(canvas);
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || shown.isEmpty()) {
        return visible.center();
    }
    return {std::clamp(point.x(), shown.left(), shown.right()),
            std::clamp(point.y(), shown.top(), shown.bottom())};
}

void AnnotationCanvasViewport::clampOrigin() {
    const auto axis = [](double origin, double canvas, double visible) {
        if (canvas <= visible) return (visible - canvas) / 2;
        return std::clamp(origin, visible - canvas, 0.0);
    };
    const QSizeF shown = layout->canvasSize * scale;
    origin = {axis(origin.x(), shown.width(), layout->viewportSize.width()),
              axis(origin.y(), shown.height(), layout->viewportSize.height())};
}

void AnnotationCanvasViewport::zoom(double target, std::optional<QPointF> anchor) {
    if (!layout || !positiveFinite(target)) return;
    pinch.reset();
    if (target > scale) {
        target = std::min(target, std::max(maxScale(), scale));
    } else if (target < scale) {
        target = std::max(target, std::min(minScale(), scale));
    }
    if (target == scale) return;
    const QPointF visibleCentre(layout->viewportSize.width() / 2, layout->viewportSize.height() / 2);
    const QPointF fixed = clampedAnchor(anchor.value_or(visibleCentre));
    const QPointF canvasPoint = (fixed - origin) / scale;
    scale = target;
    origin = fixed - canvasPoint * scale;
    isFitting = false;
    clampOrigin();
}

void AnnotationCanvasViewport::fit() {
    pinch.reset();
    isFitting = true;
    if (!layout) return;
    const auto axisScale = [](double visible, double inset, double canvas) {
        return std::max(visible - 2 * inset, 1.0) / canvas;
    };
    const double fitScale =
        std::min(axisScale(layout->viewportSize.width(), layout->fitInsets.width(),
                           layout->canvasSize.width()),
                 axisScale(layout->viewportSize.height(), layout->fitInsets.height(),
                           layout->canvasSize.height()));
    scale = std::min(fitScale, maxScale());
    origin = QPointF((layout->viewportSize.width() - scale * layout->canvasSize.width()) / 2,
                     (layout->viewportSize.height() - scale * layout->canvasSize.height()) / 2);
}

void AnnotationCanvasViewport::beginPinch(QPointF location) {
    if (!layout) return;
    Pinch started;
    started.anchor = clampedAnchor(location);
    started.canvasPoint = (started.anchor - origin) / scale;
    started.minScale = std::min(minScale(), scale);
    started.maxScale = std::max(maxScale(), scale);
    pinch = started;
}

void AnnotationCanvasViewport::pan(double dx, double dy) {
    if (!layout || pinch || !std::isfinite(dx) || !std::isfinite(dy)) return;
    if (dx == 0 && dy == 0) return;
    origin += QPointF(dx, dy);
    clampOrigin();
    isFitting = false;
}

void AnnotationCanvasViewport::updatePinch(double factor) {
    if (!pinch || !positiveFinite(factor)) return;
    const double step = factor / pinch->previousFactor;
    pinch->previousFactor = factor;
    if (!positiveFinite(step) || step == 1) return;
    const double target = std::clamp(step * scale, pinch->minScale, pinch->maxScale);
    if (target == scale) return;
    scale = target;
    origin = pinch->anchor - pinch->canvasPoint * scale;
    isFitting = false;
    if (layout) clampOrigin();
}

double wheelZoomFactor(double deltaY) { return std::exp(deltaY * 0.0025); }

double pinchFactor(double magnification) {
    if (!std::isfinite(magnification)) return std::numeric_limits<double>::quiet_NaN();
    return magnification >= 0 ? 1 + magnification : 1 / (1 - magnification);
}

void AnnotationCanvasViewport::update(const Layout& newLayout) {
    if (!positiveFinite(newLayout.canvasSize.width()) ||
        !positiveFinite(newLayout.canvasSize.height()) ||
        !positiveFinite(newLayout.viewportSize.width()) ||
        !positiveFinite(newLayout.viewportSize.height()) ||
        !positiveFinite(newLayout.displayScale) || !std::isfinite(newLayout.fitInsets.width()) ||
        !std::isfinite(newLayout.fitInsets.height())) {
        return;
    }
    if (layout == newLayout) return;
    pinch.reset();
    if (!layout || isFitting) {
        layout = newLayout;
        fit();
        return;
    }
    const QPointF oldCentre(layout->viewportSize.width() / 2, layout->viewportSize.height() / 2);
    const QPointF relative((oldCentre.x() - origin.x()) / (scale * layout->canvasSize.width()),
                           (oldCentre.y() - origin.y()) / (scale * layout->canvasSize.height()));
    layout = newLayout;
    scale = std::min(scale, maxScale());
    const QPointF newCentre(layout->viewportSize.width() / 2, layout->viewportSize.height() / 2);
    origin = newCentre - QPointF(relative.x() * scale * layout->canvasSize.width(),
                                 relative.y() * scale * layout->canvasSize.height());
    clampOrigin();
}

}  // namespace annotation
