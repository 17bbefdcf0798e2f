#pragma once

#include <string_view>

namespace annotation {

// A colour in the sRGB colour space, components from 0 to 1. The engine's records and render
// elements carry colours as this plain value; drawing code turns it into a QColor.
struct AnnoColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const AnnoColor&) const = default;

    static AnnoColor black(double alpha = 1) { return {0, 0, 0, alpha}; }
    static AnnoColor white(double alpha = 1) { return {1, 1, 1, alpha}; }
    AnnoColor withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
};

// Luminance above 0.68 counts as light: dark ink (black text, dark rings) goes on it.
double luminance(double red, double green, double blue);
bool isLightColor(double red, double green, double blue);

// "#rrggbb" or "#rgb", any number of "#" at either end. Only the lowest 24 bits of the number
// count, so an eight-digit text loses its first two digits and never sets alpha; text that
// holds no hexadecimal number gives opaque black.
AnnoColor colorFromHex(std::string_view hex);

// The light or dark look the selection chrome is drawn for.
enum class Appearance { light, dark };

// The colours of the selection chrome that the canvas draws over the marks.
struct AnnoChromeColors {
    static AnnoColor appearanceColor(const AnnoColor& light, const AnnoColor& dark,
                                     Appearance appearance);
    // Outlines of selections and handles, the brush rectangle, hinted targets, arrow guides.
    static AnnoColor accent(Appearance appearance);
    // Inside of selection and arrow handles.
    static AnnoColor handleFill(Appearance appearance);
    // Inside of the brush rectangle and of a hinted binding target.
    static AnnoColor marqueeFill(Appearance appearance);
};

}  // namespace annotation
