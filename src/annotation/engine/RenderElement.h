#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "annotation/engine/AnnoColor.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/Path.h"
#include "annotation/engine/PathBuilder.h"

namespace annotation {

class AnnoDocument;
class AnnoTextMetrics;

// One drawing primitive of a shape, in the shape's local frame: a path to fill and/or stroke,
// or a marker for a picture effect that only the renderer can draw (it needs the picture
// underneath). Elements and their paths never change once built.
struct RenderElement {
    struct PathContent {
        std::shared_ptr<const Path> path;
    };
    // Text outlines: drawn like a path, left out for a mark drawn without its text.
    struct Glyphs {
        std::shared_ptr<const Path> path;
    };
    // A hole of this size in the spotlight dimming.
    struct Spotlight {
        double width = 0;
        double height = 0;
    };
    using Content =
        std::variant<PathContent, RedactionProps, Spotlight, NumberedProps, Glyphs, MagnifierProps>;

    Content content;
    std::optional<AnnoColor> fill;    // none: not filled
    std::optional<AnnoColor> stroke;  // none: not stroked
    double strokeWidth = 1;           // 1 where nothing is stroked
    bool usesEvenOddFill = false;
    std::vector<double> dashes;  // empty: solid
    double dashPhase = 0;

    // The path of `PathContent` or `Glyphs` content; null for the effect markers.
    const Path* path() const;
};

using RenderElements = std::vector<RenderElement>;

// The elements of a shape in drawing order; arrows are laid out by `document`.
RenderElements renderElements(const AnnoShape& shape, AnnoDocument& document);

// The outline of a rectangle or ellipse over (0, 0, max(w, 1), max(h, 1)).
PathBuilder geoOutline(const GeoProps& props);

// The rounded body of a callout around its text box, and its tail.
std::pair<Path, Path> calloutBubble(const TextProps& props, AnnoTextMetrics& metrics);

}  // namespace annotation
