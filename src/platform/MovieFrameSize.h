#pragma once

#include <optional>

#include <QSize>
#include <QSizeF>

#include "platform/MovieWriter.h"

namespace platform {

// How a named size ("1080p", "4K") meets a picture whose shorter side differs from it.
enum class ShorterSideRule {
    atMost,   // a picture no larger keeps its own size: a size is only ever reached by scaling down
    exactly,  // a smaller picture is enlarged to it
};

// The frame a finished movie of a picture of `source` pixels (fractions allowed) is made at, for
// the label that names it and the writer that writes it alike. `shorterSide` is the named size,
// the frame's shorter side (1080 for "1080p", 2160 for "4K"); none keeps the picture's size. The
// encoder's limits come next: H.264 takes at most 4096 pixels a side and 9,437,184 a frame, HEVC
// 8192 and 35,389,440, and a larger frame is scaled down to fit with its sides floored. Each side
// is then rounded, halves away from zero, and at least 2. An empty or non-finite source gives an
// empty size.
[[nodiscard]] QSize movieFrameSize(QSizeF source, std::optional<double> shorterSide, ShorterSideRule rule,
                                   MovieExportEncoding::Codec codec);

// What the encoder is given: each side rounded down to even, as 4:2:0 pictures need.
[[nodiscard]] QSize evenMovieFrameSize(QSize size);

}  // namespace platform
