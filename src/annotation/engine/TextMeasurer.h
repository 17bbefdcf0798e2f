#pragma once

#include <vector>

#include "annotation/engine/Box.h"
#include "annotation/engine/Path.h"
#include "annotation/engine/ShapeProps.h"

namespace annotation {

// One laid-out line of a text box, in text box coordinates (origin at the box's top-left, y
// downward).
struct TextLineLayout {
    Box usedRect;  // the part of the line its glyphs use
    // Outlines of the line's glyphs placed on their baselines; filled only when asked for.
    Path glyphs;
    // Whether a glyph with a font was placed; the underline follows the last one.
    bool placed = false;
    double lastBaseline = 0;        // baseline of the last placed glyph
    double underlineOffset = 0;     // its font's underline centre below the baseline
    double underlineThickness = 0;  // its font's underline thickness
};

struct TextLayout {
    Box usedRect;  // the union of the lines' used rectangles
    std::vector<TextLineLayout> lines;
};

enum class TextLayoutDetail { metrics, glyphs };

// Lays out the text of a text record at a container width: the font comes from the record's
// family, size (at least 1), weight and slant; every line is max(fontSize, 1) × 1.35 high;
// lines align by `align`; with `autoSize` lines break only at line breaks, otherwise words
// wrap at the width. The program lays out with Qt; geometry tests use a fake font.
// Implementations are called under the text metrics lock, from any thread.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual TextLayout layout(const TextProps& props, double width,
                              TextLayoutDetail detail) const = 0;
};

}  // namespace annotation
