#pragma once

#include <unordered_map>
#include <variant>

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/Vec.h"

namespace annotation {

// One pointer sample with its readings on both surfaces. The picture reading is absent while
// the pointer is off the picture plane; page points are in picture pixels, every z is 1.
struct PointerInfo {
    Vec screenPoint;
    Vec pagePoint;
    double pressure = 0.5;
    bool isPen = false;
    bool shift = false;
    bool alt = false;
    bool command = false;
    int clickCount = 1;
    Vec canvasScreenPoint;
    Vec canvasPagePoint;
    std::optional<Vec> pictureScreenPoint;
    std::optional<Vec> picturePagePoint;
};

// The states of the pointer gesture the editor is running.
namespace interaction {
struct Idle {
    bool operator==(const Idle&) const = default;
};
// A freehand or marker stroke; `origin` is the page point of the press.
struct Drawing {
    AnnoShapeID id;
    Vec origin;
};
// A box-like mark dragged out from `origin`.
struct CreatingGeo {
    AnnoShapeID id;
    Vec origin;
};
// A line or arrow whose start was placed at the press.
struct CreatingArrow {
    AnnoShapeID id;
};
// A selection rectangle dragged from `origin`.
struct Brushing {
    Vec origin;
};
// The selection is moved; `initial` holds each moved shape's position at the press.
struct Translating {
    PointerInfo press;
    std::unordered_map<AnnoShapeID, Vec> initial;
};
}  // namespace interaction

using AnnoInteraction =
    std::variant<interaction::Idle, interaction::Drawing, interaction::CreatingGeo,
                 interaction::CreatingArrow, interaction::Brushing, interaction::Translating>;

}  // namespace annotation
