#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "support/GoldenImage.h"

namespace annotation {

// A picture with structure: a light page with a dark header band, coloured boxes and a grid,
// so frames, blur and tilt show in a golden image.
inline QImage samplePicture(int width, int height, bool dark = false) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(dark ? QColor(18, 18, 22) : QColor(246, 246, 248));
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, width, height * 0.12),
                     dark ? QColor(40, 40, 48) : QColor(60, 90, 160));
    const QColor boxes[] = {QColor(230, 80, 70), QColor(70, 170, 90), QColor(240, 190, 40)};
    for (int i = 0; i < 3; ++i) {
        painter.fillRect(
            QRectF(width * (0.08 + 0.3 * i), height * 0.25, width * 0.24, height * 0.3), boxes[i]);
    }
    painter.setPen(dark ? QColor(80, 80, 90) : QColor(200, 200, 210));
    for (int y = int(height * 0.65); y < height; y += 12) painter.drawLine(10, y, width - 10, y);
    return image;
}

inline AnnotationBackgroundSettings gradientLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[12]);
    return look;
}

inline std::filesystem::path goldenFolder() { return std::filesystem::path(KC_LOOK_TEST_DATA); }

// Compares with a golden PNG in data/ (see test_support::matchesGoldenImage).
inline ::testing::AssertionResult matchesGolden(const QImage& image, const std::string& name,
                                                int tolerance = 6, double allowedFraction = 0.01) {
    return test_support::matchesGoldenImage(image, goldenFolder(), name, tolerance,
                                            allowedFraction);
}

}  // namespace annotation
