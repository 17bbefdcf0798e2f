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

}  // namespace annotation
