#include "annotation/engine/AnnoShapeDrawing.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <string>

#include "annotation/engine/AnnoRedactionPreviewCache.h"
#include "annotation/engine/GaussianBlur.h"
#include "annotation/engine/PathQt.h"

namespace annotation {

namespace {

QColor qColor(const AnnoColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// The shape's local space to user space.
QTransform fullTransform(const AnnoShape& shape, const AnnoShapeDrawing::Target& target) {
    const Mat m = Mat::shapeMatrix(shape.x, shape.y, shape.rotation);
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f) * target.transform;
}

// The smallest rectangle of whole units holding `rect`.
QRectF integral(const QRectF& rect) {
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return {left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top};
}

QRectF pictureArea(const AnnoShapeDrawing::Target& target) {
    return target.transform.mapRect(QRectF(QPointF(0, 0), target.pageSize));
}

// A scale that can't give a positive block or radius counts as 1.
double usableScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

// The cover made opaque: each pixel takes the colour of the picture pixels averaged into it,
// whatever share of empty ones (a rounded corner, the transparent layer round a tilted card)
// the average took in, and hides all that lies beneath. Left translucent, a cover whose sample
// touches such a corner lets the text under it show through: the blur's edge clamp spreads the
// corner's emptiness far over it. Pixels made of nothing but empty ones stay empty.
QImage opaqueCover(QImage cover) {
    cover = cover.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cover.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cover.scanLine(y));
        for (int x = 0; x < cover.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0 || alpha == 255) continue;
            const auto full = [alpha](int channel) {
                return std::min(255, (channel * 255 + alpha / 2) / alpha);
            };
            row[x] = qRgba(full(qRed(row[x])), full(qGreen(row[x])), full(qBlue(row[x])), 255);
        }
    }
    return cover;
}

std::optional<QImage> makeCover(RedactionKind kind, const QImage& sample, double density,
                                double scale) {
    std::optional<QImage> cover = kind == RedactionKind::pixelate
                                      ? AnnoShapeDrawing::pixelatedImage(sample, density, scale)
                                      : AnnoShapeDrawing::blurredImage(sample, density, scale);
    if (!cover) return std::nullopt;
    return opaqueCover(std::move(*cover));
}

std::optional<QImage> coverFor(const RedactionProps& props, const QRectF& rect,
                               const AnnoShapeDrawing::Target& target) {
    const double scale = target.redactionScale;
    if (!target.redactionPreviewCache) {
        const std::optional<QImage> sample = target.sample(rect);
        if (!sample) return std::nullopt;
        return makeCover(props.kind, *sample, props.density, scale);
    }
    BoundedImageCache& store = target.redactionPreviewCache->store();
    const std::string key = AnnoRedactionPreviewCache::key(
        props.kind, props.density, Box{rect.x(), rect.y(), rect.width(), rect.height()});
    if (std::optional<QImage> hit = store.image(key)) return hit;
    const std::uint64_t epoch = store.epoch();
    const std::optional<QImage> sample = target.sample(rect);
    if (!sample) return std::nullopt;
    std::optional<QImage> cover = makeCover(props.kind, *sample, props.density, scale);
    if (!cover) return std::nullopt;
    store.insert(*cover, key, static_cast<std::int64_t>(cover->bytesPerLine()) * cover->height(),
                 epoch);
    return cover;
}

void drawRedaction(const AnnoShape& shape, const RedactionProps& props, QPainter& painter,
                   const AnnoShapeDrawing::Target& target) {
    const QTransform full = fullTransform(shape, target);
    const QRectF local(0, 0, props.w, props.h);
    // A cover is made of the picture's own pixels and lies on them only: where the mark
    // reaches past the picture (beyond a crop's edge, onto a backdrop) it draws nothing, so no
    // backdrop or empty pixel is blurred into it and no cut sample is stretched over the mark.
    const QRectF rect = integral(full.mapRect(local)).intersected(pictureArea(target));
    if (rect.width() < 1 || rect.height() < 1) return;
    const std::optional<QImage> cover = coverFor(props, rect, target);
    if (!cover) return;
    painter.save();
    // Inside the picture's outline, where a rounded picture ends.
    if (target.spotlightClip) painter.setClipPath(*target.spotlightClip, Qt::IntersectClip);
    const QTransform user = painter.worldTransform();
    // Clipped to the mark's own (possibly rotated) rectangle, drawn in user space.
    painter.setWorldTransform(full, true);
    painter.setClipRect(local, Qt::IntersectClip);
    painter.setWorldTransform(user);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, props.kind == RedactionKind::blur);
    painter.drawImage(rect, *cover);
    painter.restore();
}

QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

void drawElement(const RenderElement& element, QPainter& painter) {
    const Path* path = element.path();
    if (!path) return;
    const QPainterPath qtPath =
        toQPainterPath(*path, element.usesEvenOddFill ? Qt::OddEvenFill : Qt::WindingFill);
    if (element.fill) painter.fillPath(qtPath, qColor(*element.fill));
    if (element.stroke) {
        QPen pen = roundPen(qColor(*element.stroke), element.strokeWidth);
        if (!element.dashes.empty()) {
            // Qt measures dashes and their offset in pen widths.
            const double unit = element.strokeWidth > 0 ? element.strokeWidth : 1;
            QList<qreal> pattern;
            for (const double dash : element.dashes) pattern.append(dash / unit);
            pen.setDashPattern(pattern);
            pen.setDashOffset(element.dashPhase / unit);
        }
        painter.strokePath(qtPath, pen);
    }
}

void drawElementMark(AnnoDocument& document, const AnnoShape& shape, QPainter& painter,
                     const AnnoShapeDrawing::Target& target, bool textless) {
    const auto elements = document.renderElements(shape.id);
    if (elements->empty()) return;
    painter.save();
    painter.setWorldTransform(fullTransform(shape, target), true);
    if (shape.opacity < 1) painter.setOpacity(shape.opacity);
    for (const RenderElement& element : *elements) {
        std::visit(
            [&](const auto& content) {
                using Content = std::decay_t<decltype(content)>;
                if constexpr (std::is_same_v<Content, RenderElement::PathContent>) {
                    drawElement(element, painter);
                } else if constexpr (std::is_same_v<Content, RenderElement::Glyphs>) {
                    if (!textless) drawElement(element, painter);
                } else if constexpr (std::is_same_v<Content, NumberedProps>) {
                    AnnoShapeDrawing::drawNumberedBadge(content, painter, document.textMetrics());
                }
            },
            element.content);
    }
    painter.restore();
}

}  // namespace

std::optional<QImage> AnnoShapeDrawing::blurredImage(const QImage& image, double density,
                                                     double scale) {
    if (image.isNull()) return std::nullopt;
    const double radius = (density <= 0 ? 2 : std::min(density, 1.0) * 28 + 2) * usableScale(scale);
    return gaussianBlur(image, radius);
}

std::optional<QImage> AnnoShapeDrawing::pixelatedImage(const QImage& image, double density,
                                                       double scale) {
    if (image.isNull()) return std::nullopt;
    const double block = (density <= 0 ? 4 : std::min(density, 1.0) * 36 + 4) * usableScale(scale);
    const int width = std::max(static_cast<int>(std::trunc(image.width() / block)), 1);
    const int height = std::max(static_cast<int>(std::trunc(image.height() / block)), 1);
    // An area-averaging reduction: each small pixel is the mean of its block.
    QImage small = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small;
}

void AnnoShapeDrawing::drawMagnifier(const AnnoShape& shape, QPainter& painter,
                                     const Target& target) {
    const MagnifierProps* props = shape.as<MagnifierProps>();
    if (!props || !target.sample) return;
    const double z = std::max(props->zoom, 1.0);
    const double w = props->w;
    const double h = props->h;
    const QTransform full = fullTransform(shape, target);
    const QRectF source =
        integral(full.mapRect(QRectF(w / 2 - w / (2 * z), h / 2 - h / (2 * z), w / z, h / z)));
    const QRectF lens = full.mapRect(QRectF(0, 0, w, h));
    const QRectF visible = source.intersected(pictureArea(target));
    if (visible.isEmpty() || visible.width() < 1 || visible.height() < 1) return;
    const std::optional<QImage> sample = target.sample(visible);
    if (!sample) return;
    const double border = std::max(std::min(w, h) * 0.035, 2.0);
    const QRectF box(0, 0, w, h);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QTransform user = painter.worldTransform();
    painter.setWorldTransform(full, true);
    QPainterPath ellipse;
    ellipse.addEllipse(box);
    painter.setClipPath(ellipse, Qt::IntersectClip);
    // Where the lens reaches past the picture it stays white.
    painter.fillRect(box, Qt::white);
    painter.setWorldTransform(user);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF destination(lens.center().x() + z * (visible.left() - source.center().x()),
                             lens.center().y() + z * (visible.top() - source.center().y()),
                             z * visible.width(), z * visible.height());
    painter.drawImage(destination, *sample);
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setWorldTransform(full, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(qColor(props->swatch.color()), border));
    painter.drawEllipse(box.adjusted(border / 2, border / 2, -border / 2, -border / 2));
    const double edge = std::max(border * 0.22, 1.0);
    painter.setPen(QPen(qColor(AnnoColor::black(0.28)), edge));
    painter.drawEllipse(box.adjusted(-edge / 2, -edge / 2, edge / 2, edge / 2));
    painter.restore();
}

void AnnoShapeDrawing::drawSpotlight(const std::vector<AnnoShape>& highlights, QPainter& painter,
                                     const Target& target) {
    if (highlights.empty()) return;
    const QRectF area = pictureArea(target);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (target.spotlightClip) {
        QPainterPath clip = *target.spotlightClip;
        clip.setFillRule(Qt::WindingFill);
        painter.setClipPath(clip, Qt::IntersectClip);
    } else {
        painter.setClipRect(area, Qt::IntersectClip);
    }
    // The dimming with every highlight cut out; overlapping holes are one hole.
    QPainterPath holes;
    holes.setFillRule(Qt::WindingFill);
    for (const AnnoShape& shape : highlights) {
        const HighlightProps* props = shape.as<HighlightProps>();
        if (!props) continue;
        holes.addPolygon(fullTransform(shape, target).map(QRectF(0, 0, props->w, props->h)));
        holes.closeSubpath();
    }
    QPainterPath dimming;
    dimming.addRect(area);
    // Mapped here and filled untransformed: filled through a perspective (a tilted card) the
    // path loses its holes.
    const QPainterPath shown = painter.worldTransform().map(dimming.subtracted(holes.simplified()));
    painter.setWorldTransform(QTransform());
    painter.fillPath(shown, qColor(AnnoColor::black(0.55)));
    painter.restore();
}

void AnnoShapeDrawing::drawNumberedBadge(const NumberedProps& props, QPainter& painter,
                                         AnnoTextMetrics& metrics) {
    const double d = props.diameter;
    const QRectF box(0, 0, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.fillPath(circle, qColor(props.swatch.color()));
    const double ring = std::max(0.055 * d, 1.0);
    QPainterPath ringPath;
    ringPath.addEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    painter.strokePath(ringPath, QPen(qColor(props.swatch.contrastColor()), ring));

    const std::string digits = std::to_string(props.value);
    const size_t n = digits.size();
    const double factor = n <= 2 ? 0.54 : n == 3 ? 0.44 : 0.34;
    const TextProps text{.text = digits,
                         .swatch = AnnotationSwatch::defaultRed(),
                         .fontSize = factor * d,
                         .fontFamily = AnnoFontFamily::pro,
                         .isBold = true,
                         .isItalic = false,
                         .isUnderline = false,
                         .align = TextAlign::start,
                         .w = 16,
                         .autoSize = true};
    QPainterPath glyphs = toQPainterPath(*metrics.glyphPath(text));
    const QPointF offset = QPointF(d / 2, d / 2) - glyphs.boundingRect().center();
    glyphs.translate(offset);
    painter.fillPath(glyphs, qColor(props.swatch.inkColor()));
    painter.restore();
}

void AnnoShapeDrawing::draw(AnnoDocument& document, QPainter& painter, const Target& target,
                            const AnnoShapeIDSet& hiddenIds, const AnnoShapeIDSet& textlessIds) {
    std::vector<AnnoShape> visible;
    for (const AnnoShape& shape : document.shapes()) {
        if (!hiddenIds.contains(shape.id)) visible.push_back(shape);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (target.sample) {
        for (const AnnoShape& shape : visible) {
            if (const auto* props = shape.as<RedactionProps>()) {
                drawRedaction(shape, *props, painter, target);
            }
        }
        for (const AnnoShape& shape : visible) {
            if (shape.as<MagnifierProps>()) drawMagnifier(shape, painter, target);
        }
    }
    std::vector<AnnoShape> highlights;
    for (const AnnoShape& shape : visible) {
        if (shape.as<HighlightProps>()) highlights.push_back(shape);
    }
    drawSpotlight(highlights, painter, target);
    for (const AnnoShape& shape : visible) {
        if (shape.as<RedactionProps>() || shape.as<MagnifierProps>() ||
            shape.as<HighlightProps>()) {
            continue;
        }
        drawElementMark(document, shape, painter, target, textlessIds.contains(shape.id));
    }
    painter.restore();
}

}  // namespace annotation
