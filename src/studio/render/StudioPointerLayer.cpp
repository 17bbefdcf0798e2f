#include "studio/render/StudioPointerLayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/engine/GaussianBlur.h"
#include "recorder/CursorShapeGeometry.h"
#include "studio/captions/CaptionBarStyle.h"
#include "studio/render/StudioLookResources.h"
#include "ui/InterfaceText.h"

namespace studio::render {

namespace {

const QColor kRipple = QColor::fromRgbF(0, 122.0 / 255.0, 1);

QColor colorOf(const recorder::CursorShapeGeometry::Color& c, double alphaScale = 1) {
    return QColor::fromRgbF(c.red, c.green, c.blue, std::clamp(c.alpha * alphaScale, 0.0, 1.0));
}

double easeOutCubic(double x) { return 1 - std::pow(1 - std::clamp(x, 0.0, 1.0), 3); }

bool tiltsWith(CursorStyle style) {
    return style == CursorStyle::mac || style == CursorStyle::arrowLight || style == CursorStyle::arrowAccent;
}

}  // namespace

RippleShape rippleShape(double progress, double base, double rippleScale) {
    const double p = progress <= 0 ? 0 : std::min(1.0, progress) * 0.4;
    const double e1 = easeOutCubic(p / 0.12);
    const double e2 = easeOutCubic((p - 0.06) / 0.34);
    RippleShape shape;
    shape.dotRadius = base * (0.38 + 0.34 * e1);
    shape.dotAlpha = p <= 0.12 ? (1 - e1) * 0.38 : 0;
    shape.ringRadius = base * (0.62 + 0.93 * e2);
    shape.ringAlpha = p >= 0.06 ? (1 - e2) * 0.44 : 0;
    shape.ringWidth = std::max(1.0, base / std::max(1.0, std::sqrt(rippleScale)) * (0.14 - 0.07 * e2));
    return shape;
}

ArtworkPlacement artworkPlacement(const recorder::PointerArtwork& artwork) {
    ArtworkPlacement placement;
    placement.hotSpot = recorder::normalizedAnchor(artwork);
    const auto& size = artwork.referenceSize;
    if (size.width > 0 && size.height > 0) placement.aspect = size.width / size.height;
    if (size.height > 0) placement.heightFactor = std::clamp(size.height * 0.0625, 0.75, 2.5);
    return placement;
}

std::string cursorArtworkKey(const recorder::PointerArtwork& artwork) {
    return artwork.artworkID + "-" + std::to_string(std::hash<std::string_view>{}(artwork.imageData.bytes));
}

const QImage* StudioPointerLayer::decodedArtwork(const recorder::PointerArtwork& artwork) {
    std::string key = cursorArtworkKey(artwork);
    if (auto found = m_artwork.find(key); found != m_artwork.end()) return &found->second;
    QImage image;
    const auto& bytes = artwork.imageData.bytes;
    ++m_artworkDecodes;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        return nullptr;  // tried again next frame
    }
    return &m_artwork.emplace(std::move(key), image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
                .first->second;
}

void StudioPointerLayer::drawCursor(QPainter& painter, const recorder::PointerTimeline& timeline, const PointerLook& look,
                                    const recorder::PointerFrame& frame, QPointF at, double contentHeight, double scale,
                                    double tilt) {
    painter.save();
    const auto geometry = recorder::CursorShapeGeometry::make(look.style, contentHeight, look.pointerScale);
    if (!geometry) {
        const recorder::PointerArtwork* artwork = timeline.artwork(frame.artworkID);
        if (!artwork) artwork = timeline.fallbackArtwork() ? &*timeline.fallbackArtwork() : nullptr;
        const QImage* image = artwork ? decodedArtwork(*artwork) : nullptr;
        if (image) {
            const ArtworkPlacement placement = artworkPlacement(*artwork);
            const double hc = contentHeight * 0.032 * look.pointerScale * placement.heightFactor;
            const double wc = hc * placement.aspect;
            painter.translate(at);
            painter.rotate(tilt);
            painter.scale(scale, scale);
            painter.drawImage(QRectF(-placement.hotSpot.x() * wc, -placement.hotSpot.y() * hc, wc, hc), *image);
        }
    } else if (geometry->form == recorder::CursorShapeGeometry::Form::arrow) {
        painter.translate(at);
        painter.rotate(tilt);
        painter.scale(scale, scale);
        const QPainterPath arrow = recorder::CursorShapeGeometry::arrowPath(geometry->radius);
        painter.fillPath(arrow, colorOf(geometry->fill));
        QPen pen(colorOf(geometry->stroke));
        pen.setWidthF(geometry->lineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(arrow, pen);
    } else {
        const double r = geometry->radius * scale;
        const double w = geometry->lineWidth * scale;
        if (geometry->haloRadius > 0) {
            const double outer = geometry->haloRadius * scale;
            if (outer > r) {
                QRadialGradient halo(at, outer);
                QColor inner = colorOf(geometry->fill);
                inner.setAlphaF(static_cast<float>(geometry->haloAlpha));
                QColor edge = inner;
                edge.setAlphaF(0);
                halo.setColorAt(r / outer, inner);
                halo.setColorAt(1, edge);
                QPainterPath ring;
                ring.addEllipse(at, outer, outer);
                ring.addEllipse(at, r, r);  // the gradient starts at the circle's edge
                ring.setFillRule(Qt::OddEvenFill);
                painter.fillPath(ring, halo);
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorOf(geometry->fill));
        painter.drawEllipse(at, r, r);
        QPen pen(colorOf(geometry->stroke));
        pen.setWidthF(w);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, r - w / 2, r - w / 2);
    }
    painter.restore();
}

void StudioPointerLayer::draw(QPainter& painter, const recorder::PointerTimeline& timeline, const PointerLook& look,
                              const RecordingStudioLayout& layout, const QRectF& screen, double editorTime) {
    const auto frame = timeline.frame(editorTime);
    if (!frame) return;
    const double contentHeight = layout.contentFillSize.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(roundedRectPath(layout.cardRect, layout.cardCornerRadius), Qt::IntersectClip);
    const auto onScreen = [&](QPointF unit) {
        return QPointF(screen.x() + screen.width() * unit.x(), screen.y() + screen.height() * unit.y());
    };

    if (look.showsPressEffects && frame->press) {
        const QPointF at = onScreen(frame->press->location);
        const double base = contentHeight * 7.0 / 360.0 * look.pointerScale * look.rippleScale;
        const RippleShape ripple = rippleShape(frame->press->progress, base, look.rippleScale);
        QColor dot = kRipple;
        dot.setAlphaF(static_cast<float>(ripple.dotAlpha));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(at, ripple.dotRadius, ripple.dotRadius);
        QColor ring = kRipple;
        ring.setAlphaF(static_cast<float>(ripple.ringAlpha));
        QPen pen(ring);
        pen.setWidthF(ripple.ringWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, ripple.ringRadius, ripple.ringRadius);
    }

    const QPointF at = onScreen(frame->location);
    const double scale = std::max(0.1, frame->magnification * (look.squishes ? frame->pressScale : 1.0));
    const double tilt = look.tilts && tiltsWith(look.style) ? frame->tiltDegrees : 0.0;  // y down: same sense
    painter.setOpacity(painter.opacity() * std::clamp(frame->opacity, 0.0, 1.0));
    const double blur = look.blurScale * std::max(0.0, frame->blurRadius);
    if (!(blur >= 0.25)) {
        drawCursor(painter, timeline, look, *frame, at, contentHeight, scale, tilt);
    } else {
        // Drawn into a layer around the cursor and blurred there, so the blur spreads past it.
        const auto geometry = recorder::CursorShapeGeometry::make(look.style, contentHeight, look.pointerScale);
        double reach = contentHeight * 0.032 * look.pointerScale * 4 * scale;
        if (geometry) reach = std::max(reach, std::max(geometry->radius, geometry->haloRadius) * 1.5 * scale);
        reach += 2 * blur + 2;
        const QRect area = QRectF(at - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (!layer.isNull()) {
            layer.fill(Qt::transparent);
            {
                QPainter into(&layer);
                into.setRenderHint(QPainter::Antialiasing);
                into.setRenderHint(QPainter::SmoothPixmapTransform);
                into.translate(-area.topLeft());
                drawCursor(into, timeline, look, *frame, at, contentHeight, scale, tilt);
            }
            // A blur of radius r spreads about twice the Gaussian's deviation.
            const QImage blurred = annotation::gaussianBlur(layer, blur / 2);
            painter.drawImage(area.topLeft(), blurred.isNull() ? layer : blurred);
        }
    }
    painter.restore();
}

double keystrokeFontSize(double cardHeight) { return std::max(11.0, 0.033 * cardHeight); }

void drawKeystrokeCaption(QPainter& painter, const recorder::KeystrokeCaptionFrame& caption,
                          RecordingKeystrokePlacement placement, const QRectF& card) {
    const double h = card.height();
    const double d = keystrokeFontSize(h);
    // The captions' rounded family, semibold, d pixels exactly whatever the device's resolution.
    const ui::ExactSizeFont font = ui::exactPixelSizeFont(makeFont(SubtitleFont::rounded, d, false), d);
    QString modifiers;
    for (const auto& modifier : caption.modifiers) {
        if (!modifiers.isEmpty()) modifiers += QLatin1Char(' ');
        modifiers += QString::fromStdString(modifier);
    }
    if (!modifiers.isEmpty()) modifiers += QLatin1Char(' ');
    const QString text = modifiers + QString::fromStdString(caption.key);
    QTextLayout line(text, font.font);
    QTextCharFormat dim;
    dim.setForeground(QColor::fromRgbF(1, 1, 1, 0.7));
    QTextCharFormat bright;
    bright.setForeground(Qt::white);
    line.setFormats({{0, static_cast<int>(modifiers.size()), dim},
                     {static_cast<int>(modifiers.size()), static_cast<int>(text.size() - modifiers.size()), bright}});
    line.beginLayout();
    QTextLine textLine = line.createLine();
    line.endLayout();
    if (!textLine.isValid()) return;
    const double width = textLine.naturalTextWidth() * font.scale;
    if (!(width > 0)) return;
    const double ascent = textLine.ascent() * font.scale;
    const double descent = textLine.descent() * font.scale;
    const QSizeF pill(width + 2 * 0.72 * d, ascent + descent + 2 * 0.46 * d);
    const QPointF origin = recorder::captionOrigin(placement, pill, card, 0.045 * h);
    const QRectF rect(origin, pill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * std::clamp(caption.opacity, 0.0, 1.0));
    painter.translate(rect.center());
    painter.scale(caption.scale, caption.scale);
    painter.translate(-rect.center());
    const double radius = std::min(pill.height() / 2, 0.55 * d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.62));
    painter.drawRoundedRect(rect, radius, radius);
    // Baseline so the text's ink box is centred on the pill.
    const double baseline = rect.center().y() + (ascent - descent) / 2;
    painter.translate(rect.left() + 0.72 * d, baseline);
    painter.scale(font.scale, font.scale);
    textLine.draw(&painter, QPointF(0, -textLine.ascent()));
    painter.restore();
}

}  // namespace studio::render
