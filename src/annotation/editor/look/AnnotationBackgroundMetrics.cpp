#include "annotation/editor/look/AnnotationBackgroundMetrics.h"

#include <algorithm>
#include <cmath>

#include "annotation/editor/look/WindowFrames.h"

namespace annotation {

namespace {

constexpr double kTiltedMinimumPadding = 0.18;

struct SidePadding {
    double top;
    double bottom;
    double left;
    double right;
};

SidePadding sidePadding(AnnotationBackgroundAlignment a, double p) {
    using A = AnnotationBackgroundAlignment;
    const bool top = a == A::topLeading || a == A::top || a == A::topTrailing;
    const bool bottom = a == A::bottomLeading || a == A::bottom || a == A::bottomTrailing;
    const bool left = a == A::topLeading || a == A::leading || a == A::bottomLeading;
    const bool right = a == A::topTrailing || a == A::trailing || a == A::bottomTrailing;
    return {top ? 0 : p, bottom ? 0 : p, left ? 0 : p, right ? 0 : p};
}

// Where the card sits in the slack: 0 near, 0.5 middle, 1 far.
std::pair<double, double> placement(AnnotationBackgroundAlignment a) {
    const int index = static_cast<int>(a);  // cases run row by row, leading to trailing
    return {(index % 3) * 0.5, (index / 3) * 0.5};
}

}  // namespace

AnnotationFrameChromeInsets AnnotationFrameChromeInsets::of(AnnotationWindowFrame frame, QSizeF image) {
    const double w = image.width();
    // A title bar grows with the window it heads, up to the width of the widest screen of the
    // picture's height: a long strip keeps the bar of a window of its own height.
    const double barWidth = std::min(w, kWidestScreen * image.height());
    switch (frame) {
        case AnnotationWindowFrame::none:
            return {};
        case AnnotationWindowFrame::window:
            return {std::round(std::max(0.026 * barWidth, 24.0)), 0, 0, 0};
        case AnnotationWindowFrame::browser:
            return {std::round(std::max(0.034 * barWidth, 30.0)), 0, 0, 0};
        case AnnotationWindowFrame::macBook: {
            const AnnotationMacBookMetrics m(w);
            const double side = m.bezelSide + m.baseOverhang;
            return {m.bezelTop, m.bezelBottom + m.baseHeight, side, side};
        }
    }
    return {};
}

AnnotationBackgroundMetrics AnnotationBackgroundSettings::metrics(QSizeF imageSize) const {
    const AnnotationBackgroundSettings& settings = *this;
    const double w = imageSize.width();
    const double h = imageSize.height();
    if (!(w > 0) || !(h > 0)) return {QSizeF(0, 0), QRectF(0, 0, 0, 0), QRectF(0, 0, 0, 0), 0};
    if (!settings.hasPresentation()) {
        return {QSizeF(w, h), QRectF(0, 0, w, h), QRectF(0, 0, w, h), 0};
    }
    const auto alignment = settings.effectiveAlignment();
    const double b = settings.borderWidth(w, h);
    const auto chrome = AnnotationFrameChromeInsets::of(settings.windowFrame, imageSize);
    const QSizeF card(w + 2 * b + chrome.left + chrome.right,
                      h + 2 * b + chrome.top + chrome.bottom);

    const double shorter = std::min(w, h);
    double p = 0;
    if (!settings.style.isNone()) {
        p = shorter * settings.padding;
        if (!(p >= 0)) p = 0;
    } else if (settings.needsBackdropScene()) {
        p = shorter *
            (settings.padding > kTiltedMinimumPadding ? settings.padding : kTiltedMinimumPadding);
    }
    const SidePadding side = sidePadding(alignment, p);
    double cw = card.width() + side.left + side.right;
    double ch = card.height() + side.top + side.bottom;
    if (settings.needsBackdropScene() && cw > 0 && ch > 0) {
        if (const auto r = ratio(settings.aspectRatio)) {
            if (*r > cw / ch) {
                cw = *r * ch;
            } else {
                ch = cw / *r;
            }
        }
    }
    const QRectF available(side.left, side.top, cw - side.left - side.right,
                           ch - side.top - side.bottom);
    const double slackW = std::max(0.0, available.width() - card.width());
    const double slackH = std::max(0.0, available.height() - card.height());
    const auto [fx, fy] = placement(alignment);
    const QPointF cardOrigin(available.left() + fx * slackW, available.top() + fy * slackH);
    const QRectF cardRect(cardOrigin, card);
    const QRectF imageRect(cardOrigin + QPointF(b + chrome.left, b + chrome.top), QSizeF(w, h));
    return {QSizeF(cw, ch), cardRect, imageRect, p};
}

AnnotationBackgroundDisplayLayout::AnnotationBackgroundDisplayLayout(
    const QRectF& frame, const AnnotationBackgroundMetrics& metrics)
    : canvasFrame(frame) {
    const QSizeF canvas = metrics.canvasSize;
    if (!(canvas.width() > 0) || !(canvas.height() > 0)) {
        cardFrame = QRectF(0, 0, 0, 0);
        imageFrame = QRectF(0, 0, 0, 0);
        return;
    }
    scale = frame.width() / canvas.width();
    const auto place = [&](const QRectF& r) {
        return QRectF(frame.left() + r.left() * scale, frame.top() + r.top() * scale,
                      r.width() * scale, r.height() * scale);
    };
    cardFrame = place(metrics.cardRect);
    imageFrame = place(metrics.imageRect);
}

}  // namespace annotation
