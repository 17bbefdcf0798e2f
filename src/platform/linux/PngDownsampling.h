#pragma once

#include <filesystem>

#include <QImage>

namespace platform {

// Decodes a PNG file row by row straight into a picture whose longer side is `limit`, each
// pixel the average of the area it covers, so the full-size picture is never held. Null when
// the file is no PNG libpng reads, is interlaced (its rows don't come in order), needs no
// shrinking, or is shrunk too far for the averaging's integers (more than 15 times): the
// caller decodes those another way.
QImage downsampledPng(const std::filesystem::path& file, int limit);

// The first `rows` rows of a PNG file (all of them when it has fewer), decoded the same way to
// a picture whose longer side is at most `limit`, or at their own size when they fit; the rows
// below are never read. Null when the file is no PNG libpng reads, is interlaced, or the rows
// would be shrunk more than 15 times.
QImage downsampledPngTop(const std::filesystem::path& file, int rows, int limit);

}  // namespace platform
