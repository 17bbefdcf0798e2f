#pragma once

#include <array>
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
