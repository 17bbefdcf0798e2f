#pragma once

#include <vector>

#include <QPainterPath>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoShape.h"

namespace annotation {

// The part of the picture that marks are meant to hide, in picture pixels: blur and pixelate
// marks, and filled boxes and ellipses (the black bars among them), turned as the marks are.
// Marks whose ids are in `except` don't count.
QPainterPath redactedArea(const std::vector<AnnoShape>& shapes, const AnnoShapeIDSet& except = {});

// The part of the picture that marks hide beyond reading: blur and pixelate marks at least
// `coverDensity` strong (the strength a cover gets), and filled boxes and ellipses of an opaque
// colour drawn at full opacity. A faint box or a weak blur leaves what lies under it readable
// and doesn't count.
QPainterPath hiddenArea(const std::vector<AnnoShape>& shapes, double coverDensity,
                        const AnnoShapeIDSet& except = {});

}  // namespace annotation
