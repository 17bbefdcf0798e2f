#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ShapeProps.h"

namespace bench_support {

// A screen-like picture: bands of colour and text, so encoders and scalers have real work.
inline QImage screenPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 247));
    QPainter painter(&image);
    for (int y = 0; y < height; y += 48) {
        painter.fillRect(0, y, width, 20, QColor(200 + y % 40, 220, 240 - y % 30));
        painter.drawText(20, y + 40, QStringLiteral("Kestrel editor benchmark line %1").arg(y));
    }
    return image;
}

// `count` marks spread over a picture: boxes, arrows, texts and numbered steps in turn.
inline std::vector<annotation::AnnoShape> benchMarks(int count, double width, double height) {
    using namespace annotation;
    std::vector<AnnoShape> shapes;
    for (int i = 0; i < count; ++i) {
        AnnoShape shape;
        shape.id = {"m" + std::to_string(i)};
        shape.x = std::fmod(i * 97.0, width - 200);
        shape.y = std::fmod(i * 61.0, height - 200);
        switch (i % 4) {
        case 0: shape.kind = GeoProps{.w = 180, .h = 90, .strokeWidth = 6}; break;
        case 1: shape.kind = ArrowProps{.start = {0, 0, 1}, .end = {150, 80, 1}, .strokeWidth = 6}; break;
        case 2: shape.kind = TextProps{.text = "Note " + std::to_string(i), .fontSize = 32, .w = 200}; break;
        default: shape.kind = NumberedProps{.value = i, .diameter = 40}; break;
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

}  // namespace bench_support
