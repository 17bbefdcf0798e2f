#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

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

// Compares with a golden PNG in data/: every channel within `tolerance`, and at most
// `allowedFraction` of the pixels beyond it (text rasterises slightly differently between font
// set-ups). KC_UPDATE_GOLDEN=1 writes the golden instead.
inline ::testing::AssertionResult matchesGolden(const QImage& image, const std::string& name,
                                                int tolerance = 6, double allowedFraction = 0.01) {
    const std::filesystem::path path = goldenFolder() / (name + ".png");
    const QString file = QString::fromStdString(path.string());
    if (std::getenv("KC_UPDATE_GOLDEN")) {
        image.save(file);
        return ::testing::AssertionSuccess() << "written";
    }
    QImage golden(file);
    if (golden.isNull()) return ::testing::AssertionFailure() << "no golden " << path;
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << " vs golden "
               << golden.width() << "x" << golden.height();
    }
    long long off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = std::max(
                {std::abs(qRed(a[x]) - qRed(g[x])), std::abs(qGreen(a[x]) - qGreen(g[x])),
                 std::abs(qBlue(a[x]) - qBlue(g[x])), std::abs(qAlpha(a[x]) - qAlpha(g[x]))});
            if (d > tolerance) ++off;
        }
    }
    const double fraction = double(off) / (double(actual.width()) * actual.height());
    if (fraction > allowedFraction) {
        image.save(QString::fromStdString(
            (std::filesystem::temp_directory_path() / (name + "-actual.png")).string()));
        return ::testing::AssertionFailure()
               << name << ": " << fraction * 100 << " % of the pixels differ";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace annotation
