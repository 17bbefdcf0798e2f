#include "studio/render/StudioLookResources.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <variant>

#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/engine/GaussianBlur.h"
#include "studio/render/StudioWallpaperCache.h"

namespace studio::render {

namespace {

const QColor kEmptyBackdrop = QColor::fromRgbF(0.04, 0.04, 0.04);

QColor colorOf(const StoredColor& c) {
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

void paintWallpaper(QPainter& painter, const AnnotationCustomWallpaper& wallpaper, const RecordingStudioStyle& style,
                    QSize size) {
    const auto image = StudioWallpaperCache::shared().picture(wallpaper.url, QSizeF(size));
    if (!image) {
        painter.fillRect(QRect(QPoint(0, 0), size), kEmptyBackdrop);
        return;
    }
    const double w = size.width();
    const double h = size.height();
    const double k = std::max(w / image->width(), h / image->height());
    const QSizeF drawn(image->width() * k, image->height() * k);
    const QRectF target(QPointF((w - drawn.width()) * 0.5, (h - drawn.height()) * 0.5), drawn);
    const double radius = backdropBlurRadius(QSizeF(size), style.backgroundBlur);
    QImage picture = *image;
    if (radius > 0.5) {
        QImage blurred = annotation::gaussianBlur(picture, radius / std::max(k, 0.0001));
        if (!blurred.isNull()) picture = std::move(blurred);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

}  // namespace

QPainterPath roundedRectPath(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::min(std::min(rect.width(), rect.height()) * 0.5, radius);
    if (r > 0.5) {
        path.addRoundedRect(rect, r, r);
    } else {
        path.addRect(rect);
    }
    return path;
}

int wallpaperDecodeMaxPixelSize(QSize pixelSize, int exifOrientation, QSizeF target) {
    double pw = pixelSize.width();
    double ph = pixelSize.height();
    if (!(pw > 0 && ph > 0)) return 0;  // unknown: full size
    if (exifOrientation >= 5 && exifOrientation <= 8) std::swap(pw, ph);
    const double k = std::max(target.width() / pw, target.height() / ph);
    return std::max(1, static_cast<int>(std::ceil(std::min(k, 1.0) * std::max(pw, ph))));
}

double backdropBlurRadius(QSizeF canvas, double backgroundBlur) {
    const double blur = std::isfinite(backgroundBlur) ? std::clamp(backgroundBlur, 0.0, 1.0) : 0.0;
    return std::min(canvas.width(), canvas.height()) * blur * 0.035;
}

double cardShadowStrength(const RecordingStudioStyle& style) {
    return style.shadow > 0.01 && !style.background.isNone() ? style.shadow : 0.0;
}

void drawFlatCardShadow(QPainter& painter, const RecordingStudioLayout& layout, const RecordingStudioStyle& style,
                        QSizeF canvas) {
    if (cardShadowStrength(style) <= 0) return;
    const CardShadow shadow = style.cardShadow(std::min(canvas.width(), canvas.height()));
    const QPainterPath card = roundedRectPath(layout.cardRect, layout.cardCornerRadius);
    painter.save();
    painter.translate(shadow.offsetX, 0);
    // A drawn shadow's blur spreads about twice its deviation.
    annotation::drawShapeShadow(painter, card, {shadow.offsetY, shadow.radius / 2, shadow.opacity}, nullptr);
    painter.restore();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(card, Qt::black);
    painter.restore();
}

QImage renderBackdrop(const RecordingStudioLayout& layout, const RecordingStudioStyle& style,
                      CardShadowInBackdrop shadow, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF all(QPointF(0, 0), QSizeF(size));
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, StoredColor>) {
                painter.fillRect(all, colorOf(value));
            } else if constexpr (std::is_same_v<T, BackdropGradient>) {
                QLinearGradient gradient(size.width() * value.startPoint.x, size.height() * value.startPoint.y,
                                         size.width() * value.endPoint.x, size.height() * value.endPoint.y);
                const auto count = value.colors.size();
                for (std::size_t i = 0; i < count; ++i) {
                    gradient.setColorAt(count == 1 ? 0.0 : double(i) / double(count - 1), colorOf(value.colors[i]));
                }
                gradient.setSpread(QGradient::PadSpread);
                // A gradient without colours paints nothing: the picture is left clear.
                if (count > 0) {
                    painter.fillRect(all, gradient);
                } else {
                    painter.fillRect(all, Qt::transparent);
                }
            } else if constexpr (std::is_same_v<T, AnnotationCustomWallpaper>) {
                painter.fillRect(all, Qt::black);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                paintWallpaper(painter, value, style, size);
            } else {
                painter.fillRect(all, kEmptyBackdrop);
            }
        },
        style.background.value());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (shadow == CardShadowInBackdrop::included) drawFlatCardShadow(painter, layout, style, all.size());
    return image;
}

LookResources* LookResourceCache::find(const StudioLookMoment& look) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == look) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return &m_entries.front().second;
        }
    }
    return nullptr;
}

const LookResources& LookResourceCache::insert(const StudioLookMoment& look, LookResources resources) {
    m_entries.emplace_front(look, std::move(resources));
    while (m_entries.size() > kCapacity) m_entries.pop_back();
    return m_entries.front().second;
}

}  // namespace studio::render
