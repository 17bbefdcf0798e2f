#pragma once

#include <unordered_map>
#include <variant>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/Box.h"
#include "annotation/engine/Mat.h"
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

// The box around a selection and the matrix that places it: one shape's local box turned with
// the shape, or an upright page box around several.
struct AnnoSelectionBounds {
    Box box;
    Mat transform;
};

// A handle of the selection chrome. `corner` (0 top left, then clockwise) only counts for
// `rotate`.
struct AnnoSelectionHandle {
    enum class Kind {
        rotate,
        topLeft,
        top,
        topRight,
        right,
        bottomRight,
        bottom,
        bottomLeft,
        left,
        arrowStart,
        arrowMiddle,
        arrowEnd
    };
    Kind kind = Kind::topLeft;
    int corner = 0;

    bool operator==(const AnnoSelectionHandle& other) const {
        return kind == other.kind && (kind != Kind::rotate || corner == other.corner);
    }
    bool isResize() const { return kind >= Kind::topLeft && kind <= Kind::left; }
    bool isArrow() const { return kind >= Kind::arrowStart; }
};

// Where in-place text editing should put its caret: `pagePoint` absent keeps the caret where
// it is; `clickCount` 2 picks a word, 3 everything.
struct AnnoCaretRequest {
    AnnoShapeID id;
    std::optional<Vec> pagePoint;
    int clickCount = 1;
    bool extendsSelection = false;

    bool operator==(const AnnoCaretRequest&) const = default;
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
// A resize handle is dragged; every step starts again from `initial`.
struct Resizing {
    AnnoSelectionHandle handle;
    AnnoSelectionBounds bounds;
    AnnoDocument::Snapshot initial;
};
// A rotate handle is dragged about `center`; every step starts again from `initial`.
struct Rotating {
    Vec center;
    double startAngle = 0;
    AnnoDocument::Snapshot initial;
};
// An arrow's start, middle (bend) or end handle is dragged.
struct DraggingArrowHandle {
    AnnoShapeID id;
    AnnoSelectionHandle handle;
};
// A text mark was pressed: a release edits it with `caret`, a drag moves it.
struct PressingText {
    AnnoShapeID id;
    PointerInfo press;
    AnnoCaretRequest caret;
};
}  // namespace interaction

using AnnoInteraction =
    std::variant<interaction::Idle, interaction::Drawing, interaction::CreatingGeo,
                 interaction::CreatingArrow, interaction::Brushing, interaction::Translating,
                 interaction::Resizing, interaction::Rotating, interaction::DraggingArrowHandle,
                 interaction::PressingText>;

}  // namespace annotation
