#pragma once

#include <QImage>
#include <QPainter>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

// Pictures and looks the film tests share.
namespace motion::test_pictures {

using annotation::AnnotationBackgroundSettings;
using annotation::AnnotationBackgroundStyle;

// An interface-like picture: a header band, a sidebar, cards and text lines.
inline QImage interfacePicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, width, height * 0.1), QColor(40, 60, 120));
    p.fillRect(QRectF(0, height * 0.1, width * 0.18, height * 0.9), QColor(225, 228, 236));
    const QColor cards[] = {QColor(230, 80, 70), QColor(70, 170, 90), QColor(240, 190, 40)};
    for (int i = 0; i < 3; ++i) {
        p.fillRect(QRectF(width * (0.24 + 0.25 * i), height * 0.2, width * 0.2, height * 0.25),
                   cards[i]);
    }
    p.setPen(QColor(170, 170, 185));
    for (int y = int(height * 0.55); y < height - 8; y += 10) {
        p.drawLine(int(width * 0.24), y, int(width * 0.92), y);
    }
    return image;
}

inline AnnotationBackgroundSettings gradientFilmLook() {
    AnnotationBackgroundSettings look;
    look.style =
        AnnotationBackgroundStyle::gradient(annotation::AnnotationBackgroundGradient::presets()[3]);
    return look;
}

}  // namespace motion::test_pictures
