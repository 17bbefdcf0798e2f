#pragma once

#include <QImage>
#include <QPainterPath>
#include <optional>

#include "studio/document/CursorStyle.h"

namespace recorder {

// Everything needed to draw one drawn look, so the frame renderer, the preview canvas and the
// inspector glyph agree. Lengths are in the units of `size` times `scale`; colours are RGB
// components 0...1.
struct CursorShapeGeometry {
    enum class Form { circle, arrow };
    struct Color {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 1;
        bool operator==(const Color&) const = default;
    };

    Form form = Form::circle;
    double radius = 0;  // a circle's radius, or the size handed to arrowPath()
    double lineWidth = 1;
    Color fill;
    Color stroke;
    double haloRadius = 0;  // outer radius of the glow; 0: no glow
    double haloAlpha = 0;   // the glow's opacity at `radius`, fading to 0 at `haloRadius`

    bool operator==(const CursorShapeGeometry&) const = default;

    // None for `mac`, which draws the recorded images instead.
    static std::optional<CursorShapeGeometry> make(studio::CursorStyle style, double size, double scale);
    // The closed arrow outline with its tip, the hot spot, at the origin and the tail toward +y.
    static QPainterPath arrowPath(double size);
    // The light arrow drawn as a cursor picture, `size` pixels long, its tip one pixel in from
    // the top-left corner: the pointer picture of last resort, for desktops without a theme.
    static QImage drawnArrow(double size = 22);
};

}  // namespace recorder
