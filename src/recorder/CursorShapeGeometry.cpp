#include "recorder/CursorShapeGeometry.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace recorder {

namespace {

constexpr double kAccentGreen = 122.0 / 255.0;

constexpr CursorShapeGeometry::Color accent(double alpha) { return {0, kAccentGreen, 1, alpha}; }

}  // namespace

std::optional<CursorShapeGeometry> CursorShapeGeometry::make(studio::CursorStyle style, double size,
                                                             double scale) {
    using Form = CursorShapeGeometry::Form;
    const double b = size * 0.032 * scale;
    const auto line = [b](double factor) { return std::max(1.0, factor * b); };
    switch (style) {
    case studio::CursorStyle::mac:
        return std::nullopt;
    case studio::CursorStyle::arrowLight:
        return CursorShapeGeometry{Form::arrow, 1.05 * b, line(0.06), {1, 1, 1, 1}, {0.08, 0.08, 0.1, 0.9}, 0, 0};
    case studio::CursorStyle::arrowAccent:
        return CursorShapeGeometry{Form::arrow, 1.05 * b, line(0.07), accent(1), {1, 1, 1, 1}, 0, 0};
    case studio::CursorStyle::dot:
        return CursorShapeGeometry{Form::circle, 0.36 * b, line(0.09), accent(1), {1, 1, 1, 0.95}, 0, 0};
    case studio::CursorStyle::ring:
        return CursorShapeGeometry{Form::circle, 0.62 * b, line(0.1), accent(0.18), accent(0.95), 0, 0};
    case studio::CursorStyle::halo:
        return CursorShapeGeometry{Form::circle, 0.2 * b, line(0.06), accent(1), {1, 1, 1, 0.95}, b, 0.28};
    }
    return std::nullopt;
}

QPainterPath CursorShapeGeometry::arrowPath(double size) {
    static constexpr std::array<std::pair<double, double>, 7> kOutline{{
        {0, 0}, {0, 0.8}, {0.19, 0.62}, {0.32, 0.92}, {0.45, 0.86}, {0.32, 0.57}, {0.58, 0.57},
    }};
    QPainterPath path;
    path.moveTo(0, 0);
    for (std::size_t i = 1; i < kOutline.size(); ++i) {
        path.lineTo(kOutline[i].first * size, kOutline[i].second * size);
    }
    path.closeSubpath();
    return path;
}

QImage CursorShapeGeometry::drawnArrow(double size) {
    const auto color = [](const Color& c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha); };
    const auto light = *make(studio::CursorStyle::arrowLight, 0, 1);
    constexpr double kMargin = 1;
    const int width = static_cast<int>(std::ceil(0.58 * size + 2 * kMargin));
    const int height = static_cast<int>(std::ceil(0.92 * size + 2 * kMargin));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kMargin, kMargin);
    QPen pen(color(light.stroke), std::max(1.0, size / 16));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(color(light.fill));
    painter.drawPath(arrowPath(size));
    return image;
}

}  // namespace recorder
