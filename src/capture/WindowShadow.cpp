#include "capture/WindowShadow.h"

#include <cmath>
#include <vector>

#include <QPainter>

namespace capture {

namespace {

// In logical pixels: the blur's standard deviation and how far the light falls from above.
// The shadow fades to nothing (under 1/255) within the margin: 8 + 2.4 × 10 ≤ 32 below.
constexpr double kBlurSigma = 10;
constexpr double kDropDown = 8;
constexpr double kOpacity = 0.45;

// How much of a unit-wide pixel at `x` a box from `from` to `to`, blurred by `sigma`, covers:
// the difference of two normal distribution functions, taken at the pixel's centre.
double blurredBox(double x, double from, double to, double sigma) {
    const double centre = x + 0.5;
    const double rootTwo = std::sqrt(2.0) * sigma;
    return 0.5 * (std::erf((centre - from) / rootTwo) - std::erf((centre - to) / rootTwo));
}

std::vector<double> profile(int length, double from, double to, double sigma) {
    std::vector<double> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) values[static_cast<std::size_t>(i)] = blurredBox(i, from, to, sigma);
    return values;
}

}  // namespace

QImage withWindowShadow(const QImage& window) {
    const double scale = window.devicePixelRatio() >= 1 ? window.devicePixelRatio() : 1;
    const int margin = static_cast<int>(std::lround(kWindowShadowMargin * scale));
    QImage framed(window.width() + 2 * margin, window.height() + 2 * margin,
                  QImage::Format_ARGB32_Premultiplied);
    if (framed.isNull()) return window;

    // A Gaussian blur of a rectangle is the product of two blurred edges, one per axis.
    const double sigma = kBlurSigma * scale;
    const double drop = kDropDown * scale;
    const std::vector<double> across = profile(framed.width(), margin, margin + window.width(), sigma);
    const std::vector<double> down =
        profile(framed.height(), margin + drop, margin + drop + window.height(), sigma);
    for (int y = 0; y < framed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(framed.scanLine(y));
        const double vertical = kOpacity * down[static_cast<std::size_t>(y)];
        for (int x = 0; x < framed.width(); ++x) {
            const int alpha =
                static_cast<int>(std::lround(255 * vertical * across[static_cast<std::size_t>(x)]));
            row[x] = qRgba(0, 0, 0, alpha);  // black: premultiplied is the same
        }
    }
    {
        // Pixel for pixel: at its own ratio the picture would be drawn at its logical size.
        QImage picture = window.convertToFormat(framed.format());
        picture.setDevicePixelRatio(1);
        QPainter painter(&framed);
        painter.drawImage(QPoint(margin, margin), picture);
    }
    framed.setDevicePixelRatio(window.devicePixelRatio());
    return framed;
}

}  // namespace capture
