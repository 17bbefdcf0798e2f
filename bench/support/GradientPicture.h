#pragma once

#include <filesystem>

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace bench_support {

// A `width` × `height` picture running diagonally from `from` to `to`, saved to `file` in the
// format its extension names (`quality` as QImage::save takes it): a wallpaper for the looks.
inline void writeGradientPicture(const std::filesystem::path& file, int width, int height, QColor from,
                                 QColor to, int quality = -1) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    image.save(QString::fromStdString(file.string()), nullptr, quality);
}

}  // namespace bench_support
