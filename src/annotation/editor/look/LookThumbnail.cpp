#include "annotation/editor/look/LookThumbnail.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/BackdropDrawing.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace annotation {

namespace {

constexpr double kMaxThumbnailSide = 280;

// The look as it is laid out: a look without backdrop is shown on white inside a margin.
AnnotationBackgroundSettings laidOutSettings(const AnnotationBackgroundSettings& settings) {
    AnnotationBackgroundSettings copy = settings;
    if (copy.style.isNone()) {
        copy.style = AnnotationBackgroundStyle::solid({"snow", "Snow", 1, 1, 1, 1});
        copy.padding = std::max(copy.padding, 0.12);
    }
    return copy;
}

}  // namespace

AnnotationBackgroundStyle defaultBackdrop() {
    if (auto style = BundledWallpapers::defaultWallpaper().backgroundStyle()) return *style;
    return AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front());
}

std::optional<QImage> makeLookThumbnailPicture(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const double scale = std::min(1.0, kMaxThumbnailSide / std::max(image.width(), image.height()));
    const int width = std::max(1, static_cast<int>(image.width() * scale));
    const int height = std::max(1, static_cast<int>(image.height() * scale));
    // Kept in the picture's own colour space: the editor's pictures are sRGB already, and Qt
    // converts any other when it draws.
    if (width == image.width() && height == image.height()) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRectF LookThumbnail::cardRect(QSizeF size) const {
    const double W = size.width();
    const double H = size.height();
    const QSizeF content = !picture && inheritedPicture && !inheritedPicture->isNull()
                               ? QSizeF(inheritedPicture->size())
                               : contentSize;
    const auto metrics = content.width() > 0 && content.height() > 0
                             ? laidOutSettings(settings).metrics(content)
                             : AnnotationBackgroundMetrics{};
    const double cw = metrics.canvasSize.width();
    const double ch = metrics.canvasSize.height();
    if (cw > 0 && ch > 0) {
        const double k = std::min(W / cw, H / ch);
        const double ox = (W - cw * k) / 2;
        const double oy = (H - ch * k) / 2;
        const QRectF& f = metrics.imageRect;
        return {f.x() * k + ox, f.y() * k + oy, f.width() * k, f.height() * k};
    }
    return QRectF(0, 0, W, H).adjusted(0.15 * W, 0.15 * H, -0.15 * W, -0.15 * H);
}

AnnotationCameraProjection LookThumbnail::projection(QSizeF size) const {
    const QRectF card = cardRect(size);
    return AnnotationCameraProjection::make(settings.camera, card, card, size);
}

double LookThumbnail::cornerRadius(QSizeF size) const {
    const QRectF card = cardRect(size);
    const double r = std::min(card.width(), card.height()) * settings.cornerRadius;
    return std::isfinite(r) ? std::max(r, 1.5) : 1.5;
}

std::array<QRectF, 3> LookThumbnail::placeholderLines(QSizeF size) const {
    const QRectF r = cardRect(size);
    const double h = std::max(r.height() * 0.07, 1.0);
    constexpr std::array widths{0.42, 0.70, 0.55};
    std::array<QRectF, 3> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] =
            QRectF(r.left() + 0.1 * r.width(), r.top() + 0.18 * r.height() + double(i) * 1.9 * h,
                   r.width() * widths[i], h);
    }
    return lines;
}

LookThumbnailShadow lookThumbnailShadow(double shadow) {
    const double s = std::isfinite(shadow) ? std::clamp(shadow, 0.0, 1.0) : 0.0;
    return {0.3 * s + 0.08, 4 * s + 1, 2 * s + 1};
}

QPainterPath lookCardPath(const QRectF& rect, double radius, const AnnotationHomography& forward) {
    const double rho = std::max(0.0, std::min({rect.width() / 2, rect.height() / 2, radius}));
    const std::array<std::pair<QPointF, double>, 4> arcs{{
        {{rect.right() - rho, rect.top() + rho}, -std::numbers::pi / 2},
        {{rect.right() - rho, rect.bottom() - rho}, 0},
        {{rect.left() + rho, rect.bottom() - rho}, std::numbers::pi / 2},
        {{rect.left() + rho, rect.top() + rho}, std::numbers::pi},
    }};
    QPainterPath path;
    bool first = true;
    for (const auto& [centre, start] : arcs) {
        for (int k = 0; k <= 4; ++k) {
            const double angle = start + k * std::numbers::pi / 8;
            const QPointF p = forward.map(centre + rho * QPointF(std::cos(angle), std::sin(angle)));
            if (first) {
                path.moveTo(p);
                first = false;
            } else {
                path.lineTo(p);
            }
        }
    }
    path.closeSubpath();
    return path;
}

void paintUnreadableWallpaper(QPainter& painter, const QRectF& rect, double maxSymbolSide) {
    painter.fillRect(rect, Qt::black);
    const double side = std::min(maxSymbolSide, std::min(rect.width(), rect.height()) / 3);
    QRectF mark(0, 0, side, side);
    mark.moveCenter(rect.center());
    ui::paintSymbol(painter, "exclamationmark.triangle", mark, QColor(255, 255, 255, 140));
}

void LookThumbnail::draw(QPainter& painter, QSizeF size, const QImage* backdropPicture,
                         QColor tileFill, bool backdropFailed) const {
    const QRectF bounds(QPointF(0, 0), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(bounds);

    // The backdrop of the look itself, not of the laid-out copy.
    switch (settings.style.kind()) {
        case AnnotationBackgroundStyle::Kind::none:
            painter.fillRect(bounds, tileFill);
            break;
        case AnnotationBackgroundStyle::Kind::customWallpaper:
            if (backdropPicture && !backdropPicture->isNull()) {
                painter.drawImage(aspectFillRect(QSizeF(backdropPicture->size()), bounds),
                                  *backdropPicture);
            } else if (backdropFailed) {
                paintUnreadableWallpaper(painter, bounds, 14);
            } else {
                // While the picture is read: the tile fill alone; a spinner would sit under the
                // card of a tile this small, and the read takes a moment.
                painter.fillRect(bounds, tileFill);
            }
            break;
        default:
            fillBackdrop(painter, settings.style, bounds, 0);
            break;
    }

    const QRectF card = cardRect(size);
    const auto proj = AnnotationCameraProjection::make(settings.camera, card, card, size);
    const QPainterPath cardPath = lookCardPath(card, cornerRadius(size), proj.forward);

    const LookThumbnailShadow shadow = lookThumbnailShadow(settings.shadow);
    ui::paintShadow(painter, cardPath,
                    ui::ShadowStyle{Qt::black, shadow.opacity, shadow.radius, QPointF(0, shadow.offsetY)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(cardPath);

    const QImage* shown = picture ? &*picture : (inheritedPicture ? &*inheritedPicture : nullptr);
    if (shown && !shown->isNull() && displayScale > 0) {
        const auto corners = proj.projectedCorners(card);
        const double w = shown->width();
        const double h = shown->height();
        const QPolygonF from({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
        const QPolygonF to({corners[0], corners[1], corners[2], corners[3]});
        // The picture is warped by the painter itself (a projective transform, clipped to the
        // card), so no warped bitmap is made and none can grow too large to make.
        QTransform warp;
        if (QTransform::quadToQuad(from, to, warp)) {
            painter.save();
            painter.setClipPath(cardPath, Qt::IntersectClip);
            painter.setTransform(warp, true);
            painter.drawImage(QPointF(0, 0), *shown);
            painter.restore();
            painter.restore();
            return;
        }
    }
    const auto lines = placeholderLines(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double grey = i == 0 ? 0.82 : 0.9;
        painter.setBrush(QColor::fromRgbF(grey, grey, grey));
        painter.drawPath(lookCardPath(lines[i], lines[i].height() / 2, proj.forward));
    }
    painter.restore();
}

}  // namespace annotation
