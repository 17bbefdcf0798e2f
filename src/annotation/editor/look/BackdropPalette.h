#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace annotation {

// The grey noise tile that backdrop grain is drawn from: 256 × 256, one 8-bit grey channel, made
// once from a fixed generator, so grain is the same on the canvas, in saved files and in every
// run. Absent only when the image can't be allocated. Any thread.
const std::optional<QImage>& annotationGrainTile();

// The font the watermark would be set in: the first of the known condensed semibold faces that
// is installed, or none. Qt looks fonts up by family, so the faces' PostScript names are matched
// against the installed families. Looked up once; needs a running QGuiApplication.
const std::optional<QString>& annotationWatermarkFontName();

}  // namespace annotation
