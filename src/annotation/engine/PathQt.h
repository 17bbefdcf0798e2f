#pragma once

#include <QPainterPath>

#include "annotation/engine/Path.h"

namespace annotation {

// The path as Qt draws it. Qt's default odd-even fill is replaced by the nonzero (winding)
// rule unless another is asked for, so overlapping subpaths of the same orientation add up.
QPainterPath toQPainterPath(const Path& path, Qt::FillRule fillRule = Qt::WindingFill);

}  // namespace annotation
