#include "notch/view/NotchSoftening.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "annotation/engine/GaussianBlur.h"

namespace notch {

namespace {

// Pixels of the source per pixel of the reduced copy: two deviations' worth of detail survive.
double reductionFor(double sigma) { return std::clamp(sigma / 2, 1.0, 8.0); }

}  // namespace

QImage softened(const QImage& image, double sigma) {
    if (sigma < 1.0 / 3 || image.isNull()) return image;
    const double reduction = reductionFor(sigma);
    if (reduction <= 1) return annotation::gaussianBlur(image, sigma);
    const QSize small(std::max(1, int(std::ceil(image.width() / reduction))),
                      std::max(1, int(std::ceil(image.height() / reduction))));
    const QImage reduced = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return annotation::gaussianBlur(reduced, sigma / reduction);
}

QImage softenedDrawing(QSizeF size, qreal ratio, double sigma,
                       const std::function<void(QPainter& painter)>& paint) {
    const double pixelSigma = sigma * ratio;
    const double reduction = reductionFor(pixelSigma);
    const double scale = ratio / reduction;
    QImage layer(std::max(1, int(std::ceil(size.width() * scale))),
                 std::max(1, int(std::ceil(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.scale(layer.width() / size.width(), layer.height() / size.height());
        paint(painter);
    }
    return pixelSigma / reduction < 1.0 / 3 ? layer
                                            : annotation::gaussianBlur(layer, pixelSigma / reduction);
}

void paintSoftShadow(QPainter& painter, const QPainterPath& outline, double alpha, double radius,
                     double dy) {
    if (alpha <= 0 || outline.isEmpty()) return;
    const double sigma = radius / 2;
    // The silhouette drawn straight at the reduced size: the blur needs no sharper one (and a
    // shadow none sharper than half the points).
    const double reduction = std::max(2.0, reductionFor(sigma));
    const double margin = std::ceil(3 * sigma) + 1;
    const QRectF area = outline.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(std::max(1, int(std::ceil(area.width() / reduction))),
                std::max(1, int(std::ceil(area.height() / reduction))),
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter silhouette(&mask);
        silhouette.setRenderHint(QPainter::Antialiasing);
        silhouette.scale(mask.width() / area.width(), mask.height() / area.height());
        silhouette.translate(-area.topLeft());
        silhouette.fillPath(outline, Qt::black);
    }
    const QImage shadow = sigma > 0 ? annotation::gaussianBlur(mask, sigma / reduction) : mask;
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area.translated(0, dy), shadow);
    painter.restore();
}

}  // namespace notch
