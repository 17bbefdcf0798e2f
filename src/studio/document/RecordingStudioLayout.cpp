#include "studio/document/RecordingStudioLayout.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace {

using Layout = RecordingCameraLayout;

double roundIf(bool rounds, double value) {
    return rounds ? std::round(value) : value;
}

QRectF integral(QRectF rect) {
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

QRectF integralIf(bool makesIntegral, QRectF rect) {
    return makesIntegral ? integral(rect) : rect;
}

double clampLowerFirst(double value, double lower, double upper) {
    return std::min(upper, std::max(lower, value));
}

struct SideArrangement {
    QRectF screenSlot;
    QRectF camera;
};

// Screen and camera in the padded area, side by side or stacked.
SideArrangement arrangeBeside(const RecordingCameraBubbleSettings& camera, QRectF area, double gap, double m,
                              double padding, double aspect, bool uniform) {
    const double inset = std::max(0.0, 0.05 * m - padding);
    area.adjust(inset, inset, -inset, -inset);
    const bool vertical = area.height() > area.width();
    const bool cameraFirst = (vertical ? camera.center.y : camera.center.x) < 0.5;
    const double along = vertical ? area.height() : area.width();
    const double across = vertical ? area.width() : area.height();
    const double share = camera.splitShare.value_or(0.45);
    const double k = std::min(0.45 * (along - gap), share * across);

    SideArrangement result;
    if (!vertical) {
        const double screenHeight = std::min((along - gap - k) / std::max(aspect, 0.01), across);
        const double screenWidth = aspect * screenHeight;
        const double groupX = area.x() + (area.width() - (k + gap + screenWidth)) / 2;
        const double cameraX = cameraFirst ? groupX : groupX + screenWidth + gap;
        const double screenX = cameraFirst ? groupX + k + gap : groupX;
        result.camera = QRectF(cameraX, area.y() + (area.height() - k) / 2, k, k);
        result.screenSlot = QRectF(screenX, area.y() + (area.height() - screenHeight) / 2, screenWidth, screenHeight);
    } else {
        const double screenWidth = std::min((along - gap - k) * aspect, across);
        const double screenHeight = screenWidth / std::max(aspect, 0.01);
        const double groupY = area.y() + (area.height() - (k + gap + screenHeight)) / 2;
        const double cameraY = cameraFirst ? groupY : groupY + screenHeight + gap;
        const double screenY = cameraFirst ? groupY + k + gap : groupY;
        result.camera = QRectF(area.x() + (area.width() - k) / 2, cameraY, k, k);
        result.screenSlot = QRectF(area.x() + (area.width() - screenWidth) / 2, screenY, screenWidth, screenHeight);
    }
    result.camera = integralIf(!uniform, result.camera);
    result.screenSlot = integralIf(!uniform, result.screenSlot);
    return result;
}

SideArrangement arrangeSplit(const RecordingCameraBubbleSettings& camera, QRectF area, double gap, double aspect,
                             bool uniform, RecordingStudioLayout::ContentMode mode) {
    const bool vertical = area.height() > area.width();
    const bool cameraFirst = (vertical ? camera.center.y : camera.center.x) < 0.5;
    SideArrangement result;
    if (vertical) {
        const double rest = area.height() - gap;
        const double screenHeight = roundIf(!uniform, camera.splitShare ? (1 - *camera.splitShare) * rest : 0.5 * rest);
        const double cameraHeight = rest - screenHeight;
        const double cameraY = cameraFirst ? area.top() : area.bottom() - cameraHeight;
        const double screenY = cameraFirst ? area.bottom() - screenHeight : area.top();
        result.camera = QRectF(area.x(), cameraY, area.width(), cameraHeight);
        result.screenSlot = QRectF(area.x(), screenY, area.width(), screenHeight);
        return result;
    }

    const double w = area.width();
    const double h = area.height();
    double screenWidth = 0;
    double screenHeight = 0;
    double cameraWidth = 0;
    if (camera.splitShare) {
        cameraWidth = std::max(1.0, (w - gap) * *camera.splitShare);
        screenHeight = std::min(std::max(1.0, w - gap - cameraWidth) / std::max(aspect, 0.01), h);
        screenWidth = aspect * screenHeight;
    } else if (aspect * h + 0.75 * h + gap > w) {
        screenHeight = (w - gap) / (aspect + 0.75);
        screenWidth = aspect * screenHeight;
        cameraWidth = 0.75 * screenHeight;
    } else {
        screenHeight = h;
        screenWidth = aspect * h;
        const double leftover = w - (aspect * h + 0.75 * h + gap);
        cameraWidth = mode == RecordingStudioLayout::ContentMode::fit ? 0.75 * h : std::min(0.75 * h + leftover, h);
    }
    const double cameraHeight = screenHeight;
    const double groupX = area.x() + (w - (cameraWidth + gap + screenWidth)) / 2;
    const double cameraX = cameraFirst ? groupX : groupX + screenWidth + gap;
    const double screenX = cameraFirst ? groupX + cameraWidth + gap : groupX;
    result.camera = integralIf(!uniform, QRectF(cameraX, area.y() + (h - cameraHeight) / 2, cameraWidth, cameraHeight));
    result.screenSlot =
        integralIf(!uniform, QRectF(screenX, area.y() + (h - screenHeight) / 2, screenWidth, screenHeight));
    return result;
}

}  // namespace

QRectF normalizedVideoCrop(QRectF crop) {
    crop = crop.normalized();
    const double left = std::max(0.0, crop.left());
    const double top = std::max(0.0, crop.top());
    const double right = std::min(1.0, crop.right());
    const double bottom = std::min(1.0, crop.bottom());
    // Written as "not above" so a NaN rectangle counts as the whole frame too.
    if (!(right - left > 0.0001) || !(bottom - top > 0.0001)) return QRectF(0, 0, 1, 1);
    return QRectF(left, top, right - left, bottom - top);
}

bool isActiveVideoCrop(QRectF crop) {
    const QRectF c = normalizedVideoCrop(crop);
    return c.x() > 0.0005 || c.y() > 0.0005 || c.width() < 0.999 || c.height() < 0.999;
}

CropZoom videoCropZoom(double magnification, UnitPoint anchor, QRectF cropRect) {
    if (!isActiveVideoCrop(cropRect)) return {magnification, anchor};
    const QRectF crop = normalizedVideoCrop(cropRect);
    const double z = std::max(1.0, magnification);
    const double t = std::clamp((z - 1) / 0.12, 0.0, 1.0);
    const double x = clampLowerFirst(anchor.x, crop.left() + crop.width() / (2 * z), crop.right() - crop.width() / (2 * z));
    const double y = clampLowerFirst(anchor.y, crop.top() + crop.height() / (2 * z), crop.bottom() - crop.height() / (2 * z));
    const QPointF centre = crop.center();
    return {z, {centre.x() + t * (x - centre.x()), centre.y() + t * (y - centre.y())}};
}

RecordingStudioLayout RecordingStudioLayout::make(const RecordingStudioStyle& style, QSizeF canvas, const LayoutInputs& in) {
    const double W = canvas.width();
    const double H = canvas.height();
    const double m = std::min(W, H);
    const bool uniform = in.usesUniformPadding;
    const RecordingCameraBubbleSettings& camera = style.camera;

    double p = 0;
    QSizeF inner;
    if (uniform) {
        p = style.padding <= 0 ? 0.0 : std::min(0.475, style.padding) * m;
        inner = QSizeF(W - 2 * p, H - 2 * p);
    } else {
        p = std::round(style.padding * m);
        const double s = std::max(1 - 2 * p / m, 0.05);
        inner = QSizeF(std::round(W * s), std::round(H * s));
    }

    const QRectF crop = normalizedVideoCrop(in.contentCropRect);
    const bool cropActive = isActiveVideoCrop(in.contentCropRect);
    const double a0 = in.contentAspect.value_or(H > 0 ? W / H : 1.0);

    QSizeF card = inner;
    std::optional<double> fitAspect;
    if (cropActive) {
        fitAspect = crop.width() * a0 / crop.height();
    } else if (in.contentAspect && in.contentMode == ContentMode::fit) {
        fitAspect = *in.contentAspect;
    }
    if (fitAspect && *fitAspect > 0 && !uniform) {
        const double h = std::min(inner.width() / *fitAspect, inner.height());
        card = QSizeF(std::round(*fitAspect * h), std::round(h));
    }

    const bool cameraShown = in.includeBubble && camera.isVisible;
    const bool sideCamera = cameraShown && placesCameraBesideScreen(camera.layout) && in.laysOutSideCamera;
    if (uniform && in.contentAspect && !sideCamera) {
        const double a = cropActive ? crop.width() * *in.contentAspect / crop.height() : *in.contentAspect;
        if (a > 0 && card.height() > 0 && std::abs(card.width() / card.height() / a - 1) > 0.01) {
            const double h = std::min(card.width() / a, card.height());
            card = QSizeF(a * h, h);
        }
    }

    RecordingStudioLayout layout;
    layout.canvasSize = canvas;
    layout.cardRect = QRectF(roundIf(!uniform, (W - card.width()) / 2), roundIf(!uniform, (H - card.height()) / 2),
                             card.width(), card.height());
    layout.cardCornerRadius = style.cornerRadius * m;

    if (cameraShown && !placesCameraBesideScreen(camera.layout)) {
        const double d = std::max(24.0, camera.size * m);
        QSizeF bubble(d, d);
        if (camera.layout == Layout::portrait) bubble = QSizeF(0.75 * d, d);
        if (camera.layout == Layout::wide) bubble = QSizeF(d, 0.75 * d);
        if (camera.layout == Layout::cutout) bubble = QSizeF(d, 0.72 * d);
        const double cx = clampLowerFirst(camera.center.x * W, bubble.width() / 2, W - bubble.width() / 2);
        const double cy = clampLowerFirst(camera.center.y * H, bubble.height() / 2, H - bubble.height() / 2);
        layout.bubbleRect = QRectF(cx - bubble.width() / 2, cy - bubble.height() / 2, bubble.width(), bubble.height());
        layout.bubbleCornerRadius = std::max(4.0, camera.roundness * bubble.width());
    }

    if (cropActive && uniform) {
        const double s = std::max(card.height() / crop.height(), card.width() / (crop.width() * a0));
        layout.contentFillSize = QSizeF(a0 * s, s);
    } else if (cropActive) {
        layout.contentFillSize = QSizeF(card.width() / crop.width(), card.height() / crop.height());
    } else if (!in.contentAspect || *in.contentAspect <= 0 || card.height() <= 0) {
        layout.contentFillSize = card;
    } else {
        const double s = std::max(card.height(), card.width() / *in.contentAspect);
        layout.contentFillSize = QSizeF(*in.contentAspect * s, s);
    }

    if (!sideCamera) return layout;

    const QRectF area(roundIf(!uniform, (W - inner.width()) / 2), roundIf(!uniform, (H - inner.height()) / 2),
                      inner.width(), inner.height());
    const double gap = camera.splitSpacing ? *camera.splitSpacing * m : std::min(0.04 * m, p);
    const QSizeF visible(crop.width() * layout.contentFillSize.width(), crop.height() * layout.contentFillSize.height());
    const double aspect = visible.height() > 0 ? visible.width() / visible.height() : a0;

    const SideArrangement arranged = camera.layout == Layout::beside
                                         ? arrangeBeside(camera, area, gap, m, p, aspect, uniform)
                                         : arrangeSplit(camera, area, gap, aspect, uniform, in.contentMode);
    const QRectF slot = arranged.screenSlot;
    if (visible.width() > 0 && visible.height() > 0) {
        if (camera.splitFitsScreen) {
            const double s = std::min(slot.width() / visible.width(), slot.height() / visible.height());
            const QSizeF fitted = visible * s;
            layout.cardRect = integralIf(!uniform, QRectF(slot.x() + (slot.width() - fitted.width()) / 2,
                                                          slot.y() + (slot.height() - fitted.height()) / 2,
                                                          fitted.width(), fitted.height()));
            layout.contentFillSize = QSizeF(fitted.width() / crop.width(), fitted.height() / crop.height());
        } else {
            layout.cardRect = slot;
            layout.contentFillSize *= std::max(slot.width() / visible.width(), slot.height() / visible.height());
        }
    }
    layout.bubbleRect = arranged.camera;
    layout.bubbleCornerRadius = camera.layout == Layout::beside
                                    ? arranged.camera.width() * std::clamp(camera.roundness, 0.05, 0.5)
                                    : layout.cardCornerRadius;
    layout.turnArea = layout.cardRect;
    return layout;
}

QSizeF RecordingStudioLayout::canvasSizeFor(const RecordingStudioStyle& style, QSizeF contentSize, QRectF videoCrop,
                                            bool includesCamera) {
    const QRectF crop = isActiveVideoCrop(videoCrop) ? normalizedVideoCrop(videoCrop) : QRectF(0, 0, 1, 1);
    const double w = contentSize.width() * crop.width();
    const double h = contentSize.height() * crop.height();
    const double p = style.padding <= 0 ? 0.0 : std::min(style.padding, 0.475);
    const double e = std::min(w, h) * p / (1 - 2 * p);
    QSizeF canvas(w + 2 * e, h + 2 * e);

    const RecordingCameraBubbleSettings& camera = style.camera;
    if (includesCamera && camera.isVisible && placesCameraBesideScreen(camera.layout) && h <= w) {
        const double shorter = std::min(canvas.width(), canvas.height());
        const double gap = camera.splitSpacing ? *camera.splitSpacing * shorter : std::min(0.04 * shorter, e);
        double cameraWidth = 0.75 * h;
        if (camera.layout == Layout::beside) {
            cameraWidth = 0.45 * h;
        } else if (camera.splitShare) {
            cameraWidth = w * *camera.splitShare / (1 - *camera.splitShare);
        }
        canvas.setWidth(canvas.width() + gap + cameraWidth);
    }
    return canvas;
}

RecordingStudioLayout RecordingStudioLayout::fillingFrame(double amount) const {
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    if (!(amount > 0.0001) || turnArea || !(cardRect.width() > 0 && cardRect.height() > 0) || !(W > 0 && H > 0)) {
        return *this;
    }
    const double t = std::min(amount, 1.0);
    const double S = std::max(1.0, std::max(W / cardRect.width(), H / cardRect.height()));
    const double k = (S - 1) * t + 1;
    RecordingStudioLayout layout = *this;
    const QPointF centre = cardRect.center() + (QPointF(W / 2, H / 2) - cardRect.center()) * t;
    const QSizeF size = cardRect.size() * k;
    layout.cardRect = QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    layout.contentFillSize = contentFillSize * k;
    layout.cardCornerRadius = cardCornerRadius * (1 - t);
    return layout;
}

RecordingStudioLayout RecordingStudioLayout::shrinkingBubble(const RecordingCameraBubbleSettings& camera,
                                                             double zoomAmount) const {
    const bool shrinks = camera.layout == Layout::bubble || camera.layout == Layout::portrait ||
                         camera.layout == Layout::wide;
    if (!(zoomAmount > 0.0001) || !camera.shrinksDuringZoom || !camera.isVisible || !shrinks ||
        !(bubbleRect.width() > 0 && bubbleRect.height() > 0)) {
        return *this;
    }
    const double f = 1 + (0.7 - 1) * std::min(zoomAmount, 1.0);
    RecordingStudioLayout layout = *this;
    const double width = bubbleRect.width() * f;
    const double height = bubbleRect.height() * f;
    const QPointF centre = bubbleRect.center();
    const double x = centre.x() < canvasSize.width() / 2 ? bubbleRect.left() : bubbleRect.right() - width;
    const double y = centre.y() < canvasSize.height() / 2 ? bubbleRect.top() : bubbleRect.bottom() - height;
    layout.bubbleRect = QRectF(x, y, width, height);
    layout.bubbleCornerRadius = bubbleCornerRadius * f;
    return layout;
}

QRectF RecordingStudioLayout::popOutCameraRect(QRectF bubble, double widthShare, std::optional<QSizeF> canvas) {
    const double height = 1.42 * bubble.height();
    const double width = std::max(0.3, widthShare) * height;
    double x = bubble.center().x() - width / 2;
    double y = bubble.bottom() - height;
    if (canvas && canvas->width() > 0 && canvas->height() > 0) {
        if (bubble.center().y() > canvas->height() / 2) y = canvas->height() - height;
        if (width <= canvas->width()) x = std::clamp(x, 0.0, canvas->width() - width);
    }
    return QRectF(x, y, width, height);
}

}  // namespace studio
