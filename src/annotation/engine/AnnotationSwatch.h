#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

class QColor;

#include "annotation/engine/AnnoColor.h"
#include "foundation/JsonCoding.h"

namespace annotation {

// A named colour of the annotation tools, held whole by every shape property record that has
// a colour. Components are sRGB fractions from 0 to 1. Two swatches of the same colour with
// different ids or titles differ.
struct AnnotationSwatch {
    std::string id;
    std::string title;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const AnnotationSwatch&) const = default;

    static AnnotationSwatch defaultRed();    // the default of most property records
    static AnnotationSwatch defaultWhite();  // the default lens colour
    static AnnotationSwatch defaultMarker();  // yellow, the default marker colour

    // The ten named colours of the colour grids, black first and white last.
    static std::span<const AnnotationSwatch> palette();
    // The six marker colours: yellow, green, turquoise, pink, orange, purple.
    static std::span<const AnnotationSwatch> markerPalette();
    // A colour picked outside the palette. Its id is "custom-" and the components times 255,
    // each truncated toward zero, joined by "-" (red, green, blue, alpha); the title is
    // "Custom". A component that is not finite is taken as 0, so the id is always a number.
    static AnnotationSwatch custom(double red, double green, double blue, double alpha);
    // The same from a colour of the colour dialog, converted to sRGB first.
    static AnnotationSwatch custom(const QColor& color);

    AnnoColor color() const { return {red, green, blue, alpha}; }
    bool isLight() const { return isLightColor(red, green, blue); }
    // Stands out on the swatch: black at alpha 0.22 on a light swatch, else white at 0.42.
    AnnoColor contrastColor() const;
    // Opaque black on a light swatch, opaque white on a dark one (callout text, badge digits).
    AnnoColor inkColor() const;

    // Stored with "id", "title", "red", "green", "blue", "alpha"; "alpha" absent or null
    // reads as 1 and is always written.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<AnnotationSwatch, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// Feeds a double so that 0 and −0 hash alike.
void hashCombine(std::size_t& seed, double value);
void hashCombine(std::size_t& seed, std::size_t value);

}  // namespace annotation

template <>
struct std::hash<annotation::AnnotationSwatch> {
    std::size_t operator()(const annotation::AnnotationSwatch& swatch) const;
};
