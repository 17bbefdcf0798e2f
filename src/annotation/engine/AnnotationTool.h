#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/JsonCoding.h"

namespace annotation {

// The tools of the screenshot editor, in the order its tool list shows them. `select` picks
// and transforms marks; every other tool creates one kind of mark.
enum class AnnotationTool {
    select,
    rectangle,
    filledRectangle,
    ellipse,
    line,
    arrow,
    freehand,
    numberedCircle,
    text,
    highlight,
    pixelate,
    blur,
    marker,
    callout,
    magnifier,
};

inline constexpr std::array kAllAnnotationTools{
    AnnotationTool::select,     AnnotationTool::rectangle, AnnotationTool::filledRectangle,
    AnnotationTool::ellipse,    AnnotationTool::line,      AnnotationTool::arrow,
    AnnotationTool::freehand,   AnnotationTool::numberedCircle, AnnotationTool::text,
    AnnotationTool::highlight,  AnnotationTool::pixelate,  AnnotationTool::blur,
    AnnotationTool::marker,     AnnotationTool::callout,   AnnotationTool::magnifier,
};

// The stored name (the case name); `toolFromRawValue` matches it exactly, case and all.
std::string_view rawValue(AnnotationTool tool);
std::optional<AnnotationTool> toolFromRawValue(std::string_view raw);
// The name shown to the user ("Pen" for freehand).
std::string_view title(AnnotationTool tool);
// The tooltip sentence: the title, except for the tools that need explaining.
std::string_view help(AnnotationTool tool);
// The symbol name of the tool's tile.
std::string_view systemImage(AnnotationTool tool);
// The label of the key that picks the tool ("⇧R" for the filled rectangle).
std::string_view shortcut(AnnotationTool tool);
// The tools that make pixelate and blur covers; their strength is the redaction density.
bool isRedaction(AnnotationTool tool);

}  // namespace annotation

template <>
struct foundation::json::EnumNames<annotation::AnnotationTool> {
    using T = annotation::AnnotationTool;
    static constexpr std::array cases{
        std::pair{T::select, "select"},
        std::pair{T::rectangle, "rectangle"},
        std::pair{T::filledRectangle, "filledRectangle"},
        std::pair{T::ellipse, "ellipse"},
        std::pair{T::line, "line"},
        std::pair{T::arrow, "arrow"},
        std::pair{T::freehand, "freehand"},
        std::pair{T::numberedCircle, "numberedCircle"},
        std::pair{T::text, "text"},
        std::pair{T::highlight, "highlight"},
        std::pair{T::pixelate, "pixelate"},
        std::pair{T::blur, "blur"},
        std::pair{T::marker, "marker"},
        std::pair{T::callout, "callout"},
        std::pair{T::magnifier, "magnifier"},
    };
};
