#include "studio/render/StudioAnnotationDrawing.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/engine/GaussianBlur.h"
#include "studio/render/StudioAnnotationTiming.h"
#include "studio/render/StudioLookResources.h"
#include "ui/InterfaceText.h"

namespace studio::render {

namespace {

struct Shadow {
    double offsetY = 0;  // user units, downward
    double blur = 0;     // user units
    QColor color;
};

// The mark shadow for a line width w.
Shadow markShadow(double w) { return {0.35 * w, 2.2 * w, QColor::fromRgbF(0, 0, 0, 0.4f)}; }

double sizeFactor(const StudioAnnotation& mark) { return std::clamp(mark.size, 0.5, 2.5); }

QColor qColor(const SrgbComponents& c, double alpha = 1) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(alpha));
}

// Draws `draw` as one group, composited at the painter's opacity, with an optional shadow
// under the whole group: the layer is made in device pixels over `bounds` (user space), so
// shadows fall downward on screen whatever the painter's scale.
template <typename Draw>
void drawGroup(QPainter& painter, const QRectF& bounds, const std::optional<Shadow>& shadow, Draw&& draw) {
    const QTransform transform = painter.worldTransform();
    const double scale = std::max(0.01, std::hypot(transform.m21(), transform.m22()));
    const double margin = shadow ? 1.5 * shadow->blur + std::abs(shadow->offsetY) + 2 : 2;
    QRect area = transform.mapRect(bounds.adjusted(-margin, -margin, margin, margin)).toAlignedRect();
    if (painter.device()) area &= QRect(0, 0, painter.device()->width(), painter.device()->height());
    if (area.isEmpty()) return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints() | QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        inner.translate(-area.topLeft());
        inner.setWorldTransform(transform, true);
        draw(inner);
    }
    painter.save();
    painter.resetTransform();
    if (shadow && shadow->color.alphaF() > 0) {
        QImage cast = annotation::gaussianBlur(layer, shadow->blur * scale / 2);
        {
            QPainter tint(&cast);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(cast.rect(), shadow->color);
        }
        painter.drawImage(QPointF(area.topLeft()) + QPointF(0, shadow->offsetY * scale), cast);
    }
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

// The label's bold face at its exact, fractional size.
ui::ExactSizeFont labelFont(double size) {
    QFont font(QStringLiteral("Inter"));
    font.setWeight(QFont::Bold);
    return ui::exactPixelSizeFont(font, size);
}

void drawText(QPainter& painter, const StudioAnnotation& mark, double reveal, const QRectF& contentRect) {
    const StudioAnnotationTextLayout layout = textLayout(mark, contentRect);
    if (layout.string.isEmpty()) return;
    const double ph = layout.pill.height();
    drawGroup(painter, layout.pill, Shadow{0.06 * ph, 0.35 * ph, QColor::fromRgbF(0, 0, 0, 0.35f)}, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(qColor(components(mark.color)));
        p.drawRoundedRect(layout.pill, layout.radius, layout.radius);
    });
    const QString shown = typedText(layout.string, reveal);
    if (shown.isEmpty()) return;
    const ui::ExactSizeFont font = labelFont(layout.fontSize);
    QTextLayout line(shown, font.font);
    line.beginLayout();
    QTextLine text = line.createLine();
    line.endLayout();
    if (!text.isValid()) return;
    painter.save();
    painter.setPen(qColor(labelColor(mark.color)));
    painter.translate(layout.baselineOrigin);
    painter.scale(font.scale, font.scale);
    text.draw(&painter, QPointF(0, -text.ascent()));
    painter.restore();
}

void drawArrow(QPainter& painter, const StudioAnnotation& mark, const QRectF& contentRect) {
    const QPointF a = mappedPoint(mark.tail, contentRect);
    const QPointF b = mappedPoint(mark.head, contentRect);
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length <= 2) return;
    const double w = std::max(1.5, contentRect.height() * 0.0055 * sizeFactor(mark)) * 1.15;
    const QPointF u = (b - a) / length;
    const double head = std::min(0.6 * length, 4.2 * w);
    const QPointF c = b - head * u;
    const QPointF n(-u.y(), u.x());
    const QColor color = qColor(components(mark.color));
    const QRectF area = QRectF(a, b).normalized().adjusted(-head - w, -head - w, head + w, head + w);
    drawGroup(painter, area, markShadow(w), [&](QPainter& p) {
        QPen shaft(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(shaft);
        p.drawLine(a, b - 0.85 * head * u);
        QPolygonF triangle{b, c + 0.62 * head * n, c - 0.62 * head * n};
        QPen outline(color, w / 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(outline);
        p.setBrush(color);
        p.drawPolygon(triangle);
    });
}

void drawBox(QPainter& painter, const StudioAnnotation& mark, const QRectF& contentRect) {
    const double h = contentRect.height();
    const double w = std::max(1.5, h * 0.0055 * sizeFactor(mark));
    const QRectF r = mappedRect(mark.rect, contentRect).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (r.width() <= 1 || r.height() <= 1) return;
    const double radius = std::min(std::min(r.width(), r.height()) / 2, std::max(2.0, 0.012 * h));
    drawGroup(painter, r.adjusted(-w, -w, w, w), markShadow(w), [&](QPainter& p) {
        p.setPen(QPen(qColor(components(mark.color)), w));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    });
}

// The picture covering `rect`, cropped to `clip`.
void drawPictureFilling(QPainter& p, const QImage& picture, const QRectF& rect, const QPainterPath& clip) {
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    const double aspect = picture.width() / std::max(1.0, static_cast<double>(picture.height()));
    QRectF target;
    if (rect.width() / rect.height() > aspect) {
        const double height = rect.width() / aspect;
        target = QRectF(rect.left(), rect.center().y() - height / 2, rect.width(), height);
    } else {
        const double width = rect.height() * aspect;
        target = QRectF(rect.center().x() - width / 2, rect.top(), width, rect.height());
    }
    p.drawImage(target, picture);
    p.restore();
}

void drawImageMark(QPainter& painter, const StudioAnnotation& mark, const QRectF& contentRect) {
    if (!mark.imageName) return;
    const QImage picture = StudioAnnotationImages::shared().image(*mark.imageName);
    if (picture.isNull()) return;
    const QRectF r = mappedRect(mark.rect, contentRect);
    if (r.width() <= 2 || r.height() <= 2) return;
    const double m = std::min(r.width(), r.height());
    const double opacity = std::clamp(mark.imageOpacity, 0.05, 1.0);
    QRectF photo = r;
    double photoRadius = 0;
    double frameRadius = 0;
    if (mark.frameStyle == StudioImageFrame::polaroid) {
        const double b = 0.06 * m;
        photo = QRectF(r.left() + b, r.top() + b, r.width() - 2 * b, r.height() - 4.2 * b);
        frameRadius = 0.02 * m;
    } else {
        if (mark.frameStyle == StudioImageFrame::clean) photo = r.adjusted(0.04 * m, 0.04 * m, -0.04 * m, -0.04 * m);
        const double roundness = mark.cornerRoundness <= 0 ? 0 : std::min(0.5, mark.cornerRoundness);
        photoRadius = std::min(photo.width(), photo.height()) * roundness;
        frameRadius = (r.width() - photo.width()) / 2 + photoRadius;
    }
    const QPainterPath photoPath = roundedRectPath(photo, photoRadius);
    const QPainterPath framePath = roundedRectPath(r, frameRadius);
    const QColor black30 = QColor::fromRgbF(0, 0, 0, 0.3f);
    const QColor black35 = QColor::fromRgbF(0, 0, 0, 0.35f);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // The picture, its frame and its shadow fade together: one group.
    drawGroup(painter, r.adjusted(-0.3 * m, -0.3 * m, 0.3 * m, 0.3 * m), std::nullopt, [&](QPainter& p) {
        switch (mark.frameStyle) {
            case StudioImageFrame::none:
                drawGroup(p, r, Shadow{0.015 * m, 0.05 * m, black30},
                          [&](QPainter& q) { drawPictureFilling(q, picture, photo, photoPath); });
                break;
            case StudioImageFrame::clean:
            case StudioImageFrame::polaroid:
                drawGroup(p, r, Shadow{0.025 * m, 0.08 * m, black35},
                          [&](QPainter& q) { q.fillPath(framePath, Qt::white); });
                drawPictureFilling(p, picture, photo, photoPath);
                break;
            case StudioImageFrame::sticker: {
                const double a = 0.035 * m;
                drawGroup(p, r.adjusted(-2 * a, -2 * a, 2 * a, 2 * a), Shadow{0.02 * m, 0.06 * m, black30},
                          [&](QPainter& q) {
                              // The picture's white silhouette, shifted around a circle of radius a.
                              const QRectF grown = r.adjusted(-2 * a, -2 * a, 2 * a, 2 * a);
                              QImage silhouette(grown.toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
                              silhouette.fill(Qt::transparent);
                              {
                                  QPainter s(&silhouette);
                                  s.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                                  s.translate(-grown.toAlignedRect().topLeft());
                                  drawPictureFilling(s, picture, photo, photoPath);
                                  s.setCompositionMode(QPainter::CompositionMode_SourceIn);
                                  s.fillRect(grown, Qt::white);
                              }
                              for (int i = 0; i < 16; ++i) {
                                  const double theta = i * 2 * std::numbers::pi / 16;
                                  q.drawImage(QPointF(grown.toAlignedRect().topLeft()) +
                                                  QPointF(a * std::cos(theta), a * std::sin(theta)),
                                              silhouette);
                              }
                          });
                drawPictureFilling(p, picture, photo, photoPath);
                break;
            }
            case StudioImageFrame::glow:
                drawGroup(p, r, Shadow{0, 0.18 * m, qColor(components(mark.color))},
                          [&](QPainter& q) { drawPictureFilling(q, picture, photo, photoPath); });
                break;
            case StudioImageFrame::glass: {
                drawGroup(p, r, Shadow{0.02 * m, 0.07 * m, black30},
                          [&](QPainter& q) { drawPictureFilling(q, picture, photo, photoPath); });
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.55f), std::max(1.5, 0.018 * m)));
                p.drawPath(photoPath);
                const double inset = 0.012 * m;
                p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), std::max(1.0, 0.006 * m)));
                p.drawPath(roundedRectPath(photo.adjusted(inset, inset, -inset, -inset), std::max(0.0, photoRadius - inset)));
                break;
            }
        }
    });
    painter.restore();
}

void drawSpotlights(QPainter& painter, const std::vector<std::pair<const StudioAnnotation*, double>>& spotlights,
                    const QRectF& contentRect, const QRectF& dimRect) {
    const double h = contentRect.height();
    QRectF area = dimRect;
    double darkness = 0;
    for (const auto& [mark, presence] : spotlights) {
        area |= mappedRect(mark->rect, contentRect);
        darkness = std::max(darkness, spotlightDarkness(presence, sizeFactor(*mark)));
    }
    area.adjust(-1, -1, 1, 1);
    drawGroup(painter, area, std::nullopt, [&](QPainter& p) {
        p.fillRect(area, QColor::fromRgbF(0, 0, 0, static_cast<float>(darkness)));
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setPen(Qt::NoPen);
        for (const auto& [mark, presence] : spotlights) {
            const QRectF hole = mappedRect(mark->rect, contentRect);
            const double radius = std::min(std::min(hole.width(), hole.height()) / 2, 1.5 * std::max(2.0, 0.012 * h));
            p.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(presence, 0.0, 1.0))));
            p.drawRoundedRect(hole, radius, radius);
        }
    });
}

}  // namespace

QPointF mappedPoint(const UnitPoint& point, const QRectF& contentRect) {
    return {contentRect.left() + point.x * contentRect.width(), contentRect.top() + point.y * contentRect.height()};
}

QRectF mappedRect(const UnitRect& rect, const QRectF& contentRect) {
    return QRectF(contentRect.left() + rect.x * contentRect.width(), contentRect.top() + rect.y * contentRect.height(),
                  rect.width * contentRect.width(), rect.height * contentRect.height())
        .normalized();
}

double spotlightDarkness(double presence, double size) {
    return presence * std::min(0.8, 0.3 + 0.18 * std::clamp(size, 0.5, 2.5));
}

StudioAnnotationTextLayout textLayout(const StudioAnnotation& mark, const QRectF& contentRect) {
    StudioAnnotationTextLayout layout;
    const double f = std::max(8.0, sizeFactor(mark) * 0.036 * contentRect.height());
    layout.fontSize = f;
    QString text = QString::fromStdString(mark.text);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
    layout.string = text.mid(first, last - first);
    if (layout.string.trimmed().isEmpty()) layout.string.clear();
    const ui::ExactSizeFont font = labelFont(f);
    QTextLayout line(layout.string, font.font);
    line.beginLayout();
    QTextLine typeset = line.createLine();
    line.endLayout();
    double ascent = 0.8 * f;
    double descent = 0.2 * f;
    if (typeset.isValid()) {
        layout.textWidth = typeset.naturalTextWidth() * font.scale;
        ascent = typeset.ascent() * font.scale;
        descent = typeset.descent() * font.scale;
    }
    layout.ascent = ascent;
    const QSizeF pill(std::max(layout.textWidth, 1.5 * f) + 1.2 * f, ascent + descent + 0.68 * f);
    const QPointF center = mappedPoint(mark.center, contentRect);
    layout.pill = QRectF(center.x() - pill.width() / 2, center.y() - pill.height() / 2, pill.width(), pill.height());
    layout.radius = std::min(pill.height() / 2, f / 2);
    layout.baselineOrigin = QPointF(layout.pill.center().x() - layout.textWidth / 2, layout.pill.top() + 0.34 * f + ascent);
    return layout;
}

QRectF bounds(const StudioAnnotation& mark, const QRectF& contentRect) {
    switch (mark.kind) {
        case StudioAnnotationKind::text: return textLayout(mark, contentRect).pill;
        case StudioAnnotationKind::arrow:
            return QRectF(mappedPoint(mark.tail, contentRect), mappedPoint(mark.head, contentRect))
                .normalized()
                .adjusted(-12, -12, 12, 12);
        default: return mappedRect(mark.rect, contentRect);
    }
}

void drawAll(QPainter& painter, const std::vector<StudioAnnotation>& marks,
             const std::optional<foundation::Uuid>& emphasizedID, double time, const QRectF& contentRect,
             const QRectF& dimRect) {
    if (contentRect.width() <= 1 || contentRect.height() <= 1) return;
    const auto stateOf = [&](const StudioAnnotation& mark) {
        if (emphasizedID && mark.id == *emphasizedID && time >= mark.start - 0.0005 && time <= mark.end + 0.0005) {
            return StudioAnnotationAnimationState{};
        }
        return animationState(mark, time);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    std::vector<std::pair<const StudioAnnotation*, double>> spotlights;
    for (const auto& mark : marks) {
        if (mark.kind != StudioAnnotationKind::spotlight) continue;
        const double opacity = stateOf(mark).opacity;
        if (opacity > 0.001) spotlights.emplace_back(&mark, opacity);
    }
    if (!spotlights.empty()) drawSpotlights(painter, spotlights, contentRect, dimRect);
    for (const auto& mark : marks) {
        if (mark.kind == StudioAnnotationKind::spotlight || mark.kind == StudioAnnotationKind::blur) continue;
        const StudioAnnotationAnimationState state = stateOf(mark);
        if (state.opacity <= 0.001) continue;
        painter.save();
        painter.setOpacity(painter.opacity() * state.opacity);
        if (state.offsetX != 0 || state.offsetY != 0 || std::abs(state.scale - 1) > 0.0001) {
            const QRectF b = bounds(mark, contentRect);
            painter.translate(contentRect.width() * state.offsetX + b.center().x(),
                              contentRect.height() * state.offsetY + b.center().y());
            painter.scale(state.scale, state.scale);
            painter.translate(-b.center());
        }
        switch (mark.kind) {
            case StudioAnnotationKind::text: drawText(painter, mark, state.reveal, contentRect); break;
            case StudioAnnotationKind::arrow: drawArrow(painter, mark, contentRect); break;
            case StudioAnnotationKind::box: drawBox(painter, mark, contentRect); break;
            case StudioAnnotationKind::image: drawImageMark(painter, mark, contentRect); break;
            default: break;
        }
        painter.restore();
    }
    painter.restore();
}

void drawAnnotationLayer(QPainter& painter, const QImage& frameSoFar, const std::vector<StudioAnnotation>& marks,
                         double sourceTime, const QRectF& contentRect, const QRectF& card, double cardRadius,
                         const std::optional<foundation::Uuid>& emphasizedID) {
    const auto emphasized = [&](const StudioAnnotation& mark) {
        return emphasizedID && mark.id == *emphasizedID && sourceTime >= mark.start - 0.0005 &&
               sourceTime <= mark.end + 0.0005;
    };
    std::vector<StudioAnnotation> visible;
    for (const auto& mark : marks) {
        if (emphasized(mark) ||
            (mark.start <= sourceTime && sourceTime <= mark.end && isVisible(mark, sourceTime)))
            visible.push_back(mark);
    }
    if (visible.empty()) return;
    const double h = contentRect.height();
    // The picture may lie anywhere under the painter's coordinates (a layer larger than the canvas).
    const QTransform toPicture = painter.worldTransform();
    const QRect canvas = toPicture.inverted().mapRect(QRect(QPoint(0, 0), frameSoFar.size()));
    bool onlyBlurs = true;
    for (const auto& mark : visible) {
        if (mark.kind != StudioAnnotationKind::blur) {
            onlyBlurs = false;
            continue;
        }
        const QRect r = mappedRect(mark.rect, contentRect).intersected(card).toAlignedRect().intersected(canvas);
        if (r.width() < 2 || r.height() < 2 || frameSoFar.isNull()) continue;
        const QImage blurred =
            annotation::gaussianBlur(frameSoFar.copy(toPicture.mapRect(r)), std::max(6.0, 0.022 * h));
        if (blurred.isNull()) continue;
        const double radius = std::min(std::min(r.width(), r.height()) / 2.0, std::max(2.0, 0.012 * h));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedRectPath(card, cardRadius), Qt::IntersectClip);
        painter.setClipPath(roundedRectPath(QRectF(r), radius), Qt::IntersectClip);
        painter.setOpacity(painter.opacity() * (emphasized(mark) ? 1.0 : animationState(mark, sourceTime).opacity));
        painter.drawImage(r.topLeft(), blurred);
        painter.restore();
    }
    if (onlyBlurs) return;
    drawAll(painter, visible, emphasizedID, sourceTime, contentRect, card);
}

}  // namespace studio::render
