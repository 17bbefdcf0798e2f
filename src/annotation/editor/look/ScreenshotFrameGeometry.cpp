#include "annotation/editor/look/ScreenshotFrameGeometry.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>

#include "annotation/editor/look/WindowFrames.h"

namespace annotation {

namespace {

constexpr double kMinimumBar = 0.5;

// Which corners stay rounded: a corner on a side without margin touches the canvas edge.
ui::PerCornerRadii cornerMultipliers(AnnotationBackgroundAlignment alignment) {
    using A = AnnotationBackgroundAlignment;
    switch (alignment) {
        case A::topLeading:
            return {0, 0, 0, 1};
        case A::top:
            return {0, 0, 1, 1};
        case A::topTrailing:
            return {0, 0, 1, 0};
        case A::leading:
            return {0, 1, 0, 1};
        case A::center:
            return {1, 1, 1, 1};
        case A::trailing:
            return {1, 0, 1, 0};
        case A::bottomLeading:
            return {0, 1, 0, 0};
        case A::bottom:
            return {1, 1, 0, 0};
        case A::bottomTrailing:
            return {1, 0, 0, 0};
    }
    return {1, 1, 1, 1};
}

}  // namespace

AnnotationScreenshotFrameGeometry::AnnotationScreenshotFrameGeometry(
    const AnnotationBackgroundSettings& settings, bool flipped, const QRectF& image,
    const QRectF& card)
    : imageRect(image), cardRect(card), frame(settings.windowFrame), isFlipped(flipped) {
    const double vInset = std::max(0.0, (card.height() - image.height()) / 2);
    const double hInset = std::max(0.0, (card.width() - image.width()) / 2);
    const bool border = settings.isBorderVisible();
    borderWidth = border ? std::min(vInset, hInset) : 0;
    const double barHeight = card.height() - image.height() - (border ? 2 * hInset : 0);
    if ((frame == AnnotationWindowFrame::window || frame == AnnotationWindowFrame::browser) &&
        barHeight > kMinimumBar) {
        const double y = isFlipped ? image.bottom() : image.top() - barHeight;
        barRect = QRectF(image.left(), y, image.width(), barHeight);
    }
    if (hasLaptopChrome()) {
        const AnnotationMacBookMetrics metrics(image.width());
        imageCornerRadii = {metrics.screenCornerRadius, metrics.screenCornerRadius, 0, 0};
        const double bottom = 0.6 * metrics.baseHeight;
        cardCornerRadii = {metrics.lidCornerRadius, metrics.lidCornerRadius, bottom, bottom};
        barRect = QRectF();
        return;
    }
    const double r = settings.hasPresentation() ? std::max(0.0, settings.cornerRadius) *
                                                      std::min(image.width(), image.height())
                                                : 0;
    const ui::PerCornerRadii m = cornerMultipliers(settings.effectiveAlignment());
    const double o = barRect.isNull() ? 1 : 0;
    imageCornerRadii = {m.topLeft * r * o, m.topRight * r * o, m.bottomLeft * r, m.bottomRight * r};
    const double outer = r > 0 ? borderWidth + r : 0;
    cardCornerRadii = {m.topLeft * outer, m.topRight * outer, m.bottomLeft * outer,
                       m.bottomRight * outer};
}

bool AnnotationScreenshotFrameGeometry::hasLaptopChrome() const {
    return frame == AnnotationWindowFrame::macBook &&
           cardRect.height() > imageRect.height() + kMinimumBar;
}

bool AnnotationScreenshotFrameGeometry::hasChrome() const {
    return borderWidth > 0 || !barRect.isNull() || hasLaptopChrome();
}

QPainterPath AnnotationScreenshotFrameGeometry::roundedInSpace(
    const QRectF& rect, const ui::PerCornerRadii& visual) const {
    if (isFlipped) return ui::roundedRectPath(rect, visual);
    return visualRoundedRect(rect, visual.topLeft, visual.topRight, visual.bottomLeft,
                             visual.bottomRight);
}

QPainterPath AnnotationScreenshotFrameGeometry::cardPath() const {
    if (!hasLaptopChrome()) return roundedInSpace(cardRect, cardCornerRadii);
    if (!isFlipped) return macBookSilhouettePath(cardRect, imageRect);
    const double mirror = cardRect.top() + cardRect.bottom();
    const QRectF mirroredImage(imageRect.left(), mirror - imageRect.bottom(), imageRect.width(),
                               imageRect.height());
    const QTransform flip = QTransform::fromTranslate(0, mirror).scale(1, -1);
    return flip.map(macBookSilhouettePath(cardRect, mirroredImage));
}

QPainterPath AnnotationScreenshotFrameGeometry::outsetCardPath() const {
    if (hasLaptopChrome()) {
        QPainterPathStroker stroker;
        stroker.setWidth(2);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setMiterLimit(1);
        const QPainterPath path = cardPath();
        QPainterPath united = path.united(stroker.createStroke(path));
        united.setFillRule(Qt::WindingFill);
        return united;
    }
    const auto grow = [](double radius) { return radius > 0 ? radius + 1 : 0.0; };
    const ui::PerCornerRadii radii{grow(cardCornerRadii.topLeft), grow(cardCornerRadii.topRight),
                                   grow(cardCornerRadii.bottomLeft),
                                   grow(cardCornerRadii.bottomRight)};
    return roundedInSpace(cardRect.adjusted(-1, -1, 1, 1), radii);
}

QRectF AnnotationScreenshotFrameGeometry::shadowCastingRect() const {
    return hasChrome() ? cardRect : imageRect;
}

QPainterPath AnnotationScreenshotFrameGeometry::imagePath() const {
    return roundedInSpace(imageRect, imageCornerRadii);
}

}  // namespace annotation
