#include "annotation/engine/AnnotationTool.h"

#include <cstddef>

namespace annotation {

namespace {

struct ToolInfo {
    std::string_view title;
    std::string_view help;
    std::string_view systemImage;
    std::string_view shortcut;
};

// In the order of the enumeration.
constexpr std::array<ToolInfo, kAllAnnotationTools.size()> kInfo{{
    {"Select", "Select", "cursorarrow", "V"},
    {"Rectangle", "Rectangle", "rectangle", "R"},
    {"Filled rectangle", "Filled rectangle", "rectangle.fill", "\u21E7R"},
    {"Ellipse", "Ellipse", "circle", "O"},
    {"Line", "Line", "line.diagonal", "L"},
    {"Arrow", "Arrow", "arrow.up.right", "A"},
    {"Pen", "Pen", "scribble.variable", "F"},
    {"Number", "Number", "1.circle", "1"},
    {"Text", "Text", "textformat", "T"},
    {"Spotlight", "Draw an area to keep visible; everything outside is dimmed",
     "square.dashed.inset.filled", "D"},
    {"Pixelate", "Pixelate", "checkerboard.rectangle", "P"},
    {"Blur", "Blur", "drop", "B"},
    // Modifier keys shown to the user read as words here.
    {"Marker", "Highlight text like a marker pen; hold Shift for a straight line", "highlighter",
     "M"},
    {"Callout", "A note in a speech bubble", "text.bubble", "K"},
    {"Magnifier", "Draw a lens that enlarges what's under it", "plus.magnifyingglass", "Z"},
}};

const ToolInfo& info(AnnotationTool tool) { return kInfo[static_cast<std::size_t>(tool)]; }

}  // namespace

std::string_view rawValue(AnnotationTool tool) { return foundation::json::enumName(tool); }

std::optional<AnnotationTool> toolFromRawValue(std::string_view raw) {
    return foundation::json::enumFromName<AnnotationTool>(raw);
}

std::string_view title(AnnotationTool tool) { return info(tool).title; }
std::string_view help(AnnotationTool tool) { return info(tool).help; }
std::string_view systemImage(AnnotationTool tool) { return info(tool).systemImage; }
std::string_view shortcut(AnnotationTool tool) { return info(tool).shortcut; }

bool isRedaction(AnnotationTool tool) {
    return tool == AnnotationTool::pixelate || tool == AnnotationTool::blur;
}

}  // namespace annotation
