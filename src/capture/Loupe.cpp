#include "capture/Loupe.h"

#include <QPainter>
#include <cmath>

namespace capture {

QPoint loupeCenterPixel(QPointF pointer, double scale) {
    return {static_cast<int>(std::floor(pointer.x() * scale)),
            static_cast<int>(std::floor(pointer.y() * scale))};
}

QImage loupeImage(const QImage& snapshot, double scale, QPointF pointer) {
    if (snapshot.isNull() || !std::isfinite(pointer.x()) || !std::isfinite(pointer.y())) {
        return {};
    }
    QImage loupe(kLoupeCells, kLoupeCells, QImage::Format_ARGB32_Premultiplied);
    if (loupe.isNull()) return {};
    loupe.fill(Qt::black);

    const QPoint centre = loupeCenterPixel(pointer, scale);
    constexpr int kHalf = kLoupeCells / 2;
    // Only the 15 × 15 pixels around the centre are drawn, one to one, over black.
    const QRect source(centre.x() - kHalf, centre.y() - kHalf, kLoupeCells, kLoupeCells);
    const QRect inside = source.intersected(snapshot.rect());
    if (!inside.isEmpty()) {
        QPainter painter(&loupe);
        painter.drawImage(inside.topLeft() - source.topLeft(), snapshot, inside);
    }
    return loupe;
}

}  // namespace capture
