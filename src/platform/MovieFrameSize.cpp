#include "platform/MovieFrameSize.h"

#include <algorithm>
#include <cmath>

namespace platform {

QSize movieFrameSize(QSizeF source, std::optional<double> shorterSide, ShorterSideRule rule,
                     MovieExportEncoding::Codec codec)
{
    double w = source.width();
    double h = source.height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return {};
    if (shorterSide && *shorterSide > 0) {
        const double shorter = std::min(w, h);
        if (shorter > *shorterSide || rule == ShorterSideRule::exactly) {
            const double scale = *shorterSide / shorter;
            w *= scale;
            h *= scale;
        }
    }
    const bool hevc = codec == MovieExportEncoding::Codec::hevc;
    const double longestSide = hevc ? 8192.0 : 4096.0;
    const double pixels = hevc ? 35'389'440.0 : 9'437'184.0;
    const double c = longestSide / std::max(w, h);
    double d = std::sqrt(pixels / (w * h));
    if (c < 1) d = std::min(d, c);
    if (d < 1) {
        w = std::floor(w * d);
        h = std::floor(h * d);
    }
    // std::round rounds halves away from zero.
    return {std::max(2, int(std::round(w))), std::max(2, int(std::round(h)))};
}

QSize evenMovieFrameSize(QSize size)
{
    return {size.width() & ~1, size.height() & ~1};
}

}  // namespace platform
