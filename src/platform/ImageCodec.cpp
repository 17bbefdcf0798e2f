#include "platform/ImageCodec.h"

#include <algorithm>
#include <cmath>

#include <QColorSpace>
#include <QPainter>

namespace platform {

std::string_view describe(ImageCodecError error) {
    switch (error) {
    case ImageCodecError::Unreadable:
        return "The picture couldn’t be read.";
    case ImageCodecError::EncoderUnavailable:
        return "Pictures can’t be saved in this format on this system.";
    case ImageCodecError::WriteFailed:
        break;
    }
    return "The picture couldn’t be saved.";
}

QSize sizeFittedWithin(QSize size, int limit) {
    const int longest = std::max(size.width(), size.height());
    if (longest <= limit) return size;
    const double scale = static_cast<double>(limit) / longest;
    return {std::max(1, static_cast<int>(std::lround(size.width() * scale))),
            std::max(1, static_cast<int>(std::lround(size.height() * scale)))};
}

QImage opaqueForJpeg(const QImage& image) {
    if (image.isNull() || !image.hasAlphaChannel()) return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    opaque.setColorSpace(image.colorSpace());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(QPointF(0, 0), image);
    painter.end();
    return opaque;
}

}  // namespace platform
