#include "notch/view/NotchSoftening.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "annotation/engine/GaussianBlur.h"
#include "ui/Shadow.h"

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
    ui::paintShadow(painter, outline, ui::ShadowStyle{Qt::black, alpha, radius, QPointF(0, dy)});
}

}  // namespace notch
