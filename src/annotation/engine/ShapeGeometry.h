#pragma once

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"
#include "annotation/engine/Geometry2d.h"

// Which hit-test geometry stands for each kind of shape, in the shape's local space. The
// document calls these on a geometry cache miss; every other caller goes through the document.

namespace annotation {

class AnnoDocument;

// A new geometry for the shape by its kind; arrows are laid out by `document`, text is
// measured with its text metrics.
Geometry2dRef makeGeometry(const AnnoShape& shape, AnnoDocument& document);
// The smoothed centre line of a stroke, or a filled circle of radius strokeWidth + 1 around the
// local origin for a dot or a tiny scribble.
Geometry2dRef makeDrawGeometry(const DrawProps& props);
// The arrow's body from a fresh layout with the document's bindings of the arrow, or with the
// given ones (the cache is not consulted); an empty polyline for a shape that is not an arrow.
Geometry2dRef makeArrowGeometry(const AnnoShape& shape, AnnoDocument& document);
Geometry2dRef makeArrowGeometry(const AnnoShape& shape, AnnoDocument& document,
                                const ArrowBindings& bindings);

}  // namespace annotation
