#include "ui/Shadow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "ui/GaussianBlur.h"
#include "ui/SymbolIcons.h"

namespace ui {

namespace {

// Blurred pictures kept per thread, by bytes; a few dozen shadows of cards and panels fit.
constexpr qsizetype kCacheBytes = 24 * 1024 * 1024;

// Device pixels of the blur per pixel of the picture it is made at: two deviations' worth of
// detail survive, and a wide blur costs no more than a narrow one.
double reductionFor(double deviation) { return std::clamp(deviation / 2, 1.0, 8.0); }

// Appends `value` to `key`, to a 64th of a unit: finer differences don't show in a blur.
void appendKey(QByteArray& key, double value) {
    const qint64 fixed = std::llround(value * 64);
    key.append(reinterpret_cast<const char*>(&fixed), sizeof fixed);
}

// The shape's form relative to its bounding box, with everything else the picture depends on.
QByteArray keyFor(const QPainterPath& shape, const QRectF& box, double scale, double deviation,
                  QRgb color) {
    QByteArray key;
    key.reserve(32 + shape.elementCount() * 17);
    appendKey(key, scale);
    appendKey(key, deviation);
    appendKey(key, color);
    appendKey(key, shape.fillRule());
    appendKey(key, box.width());
    appendKey(key, box.height());
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        key.append(char(e.type));
        appendKey(key, e.x - box.x());
        appendKey(key, e.y - box.y());
    }
    return key;
}

struct BlurredShape {
    QImage picture;
    QRectF area;  // relative to the shape's bounding box, in the painter's units
};

BlurredShape blurredShape(const QPainterPath& shape, const QRectF& box, double scale, double deviation,
                          const QColor& opaque) {
    const double margin = std::ceil(3 * deviation) + 1;
    const QRectF area(-margin, -margin, box.width() + 2 * margin, box.height() + 2 * margin);
    const double reduction = reductionFor(deviation * scale);
    const double pixels = scale / reduction;  // picture pixels per unit
    QImage picture(std::max(1, int(std::ceil(area.width() * pixels))),
                   std::max(1, int(std::ceil(area.height() * pixels))),
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return {};
    picture.fill(Qt::transparent);
    {
        QPainter silhouette(&picture);
        silhouette.setRenderHint(QPainter::Antialiasing);
        silhouette.scale(picture.width() / area.width(), picture.height() / area.height());
        silhouette.translate(-area.topLeft() - box.topLeft());
        silhouette.fillPath(shape, opaque);
    }
    const double pictureDeviation = deviation * pixels;
    if (pictureDeviation >= 1.0 / 3) picture = gaussianBlur(picture, pictureDeviation);
    return {picture, area};
}

}  // namespace

void paintShadow(QPainter& painter, const QPainterPath& shape, const ShadowStyle& shadow) {
    const double alpha = shadow.opacity * shadow.color.alphaF();
    if (!(alpha > 0) || shape.isEmpty()) return;
    const QRectF box = shape.boundingRect();
    if (!(box.width() > 0 || box.height() > 0)) return;
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(std::sqrt(std::abs(device.determinant())), 0.01);
    const double deviation = std::max(shadow.radius, 0.0) / 2;
    QColor opaque = shadow.color;
    opaque.setAlphaF(1);

    const auto draw = [&](const BlurredShape& blurred) {
        painter.save();
        painter.setOpacity(painter.opacity() * alpha);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(blurred.area.translated(box.topLeft() + shadow.offset), blurred.picture);
        painter.restore();
    };
    thread_local QCache<QByteArray, BlurredShape> cache(kCacheBytes);
    const QByteArray key = keyFor(shape, box, scale, deviation, opaque.rgba());
    if (const BlurredShape* kept = cache.object(key)) {
        draw(*kept);
        return;
    }
    auto made = std::make_unique<BlurredShape>(blurredShape(shape, box, scale, deviation, opaque));
    if (made->picture.isNull()) return;
    draw(*made);
    const qsizetype cost = std::max<qsizetype>(made->picture.sizeInBytes(), 1);
    if (cost <= cache.maxCost()) cache.insert(key, made.release(), cost);  // else drawn once only
}

void paintShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const ShadowStyle& shadow) {
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    paintShadow(painter, shape, shadow);
}

void paintShadow(QPainter& painter, const QImage& picture, const QRectF& target, const ShadowStyle& shadow) {
    const double alpha = shadow.opacity * shadow.color.alphaF();
    if (!(alpha > 0) || picture.isNull() || !(target.width() > 0) || !(target.height() > 0)) return;
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(std::sqrt(std::abs(device.determinant())), 0.01);
    const double deviation = std::max(shadow.radius, 0.0) / 2;
    const double margin = std::ceil(3 * deviation) + 1;
    const QRectF area(-margin, -margin, target.width() + 2 * margin, target.height() + 2 * margin);
    QImage silhouette(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))),
                      QImage::Format_ARGB32_Premultiplied);
    if (silhouette.isNull()) return;
    silhouette.fill(Qt::transparent);
    {
        QPainter drawing(&silhouette);
        drawing.setRenderHint(QPainter::SmoothPixmapTransform);
        drawing.scale(silhouette.width() / area.width(), silhouette.height() / area.height());
        drawing.drawImage(QRectF(margin, margin, target.width(), target.height()), picture);
        drawing.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor opaque = shadow.color;
        opaque.setAlphaF(1);
        drawing.fillRect(QRectF(QPointF(0, 0), area.size()), opaque);
    }
    const double pictureDeviation = deviation * silhouette.width() / area.width();
    if (pictureDeviation >= 1.0 / 3) silhouette = gaussianBlur(silhouette, pictureDeviation);
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area.translated(target.topLeft() + shadow.offset), silhouette);
    painter.restore();
}

void paintSymbolWithShadow(QPainter& painter, std::string_view name, const QRectF& rect, const QColor& color,
                           double strokeWidth, const ShadowStyle& shadow) {
    // Drawn once into a picture at the device's resolution, which casts the shadow and is then laid on it.
    const double scale = std::max(std::sqrt(std::abs(painter.deviceTransform().determinant())), 1.0);
    QImage symbol((rect.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    symbol.fill(Qt::transparent);
    {
        QPainter drawing(&symbol);
        drawing.setRenderHint(QPainter::Antialiasing);
        paintSymbol(drawing, name, QRectF(QPointF(0, 0), QSizeF(symbol.size())), color, strokeWidth);
    }
    paintShadow(painter, symbol, rect, shadow);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, symbol);
    painter.restore();
}

}  // namespace ui
