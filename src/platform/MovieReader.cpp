#include "platform/MovieReader.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::string_view describe(MovieError error)
{
    switch (error) {
    case MovieError::NotFound:
        return "The movie couldn’t be found.";
    case MovieError::Unreadable:
        return "The movie couldn’t be read.";
    case MovieError::NoVideoTrack:
        return "The movie has no video.";
    case MovieError::Cancelled:
        return "Reading the movie was cancelled.";
    }
    return describe(MovieError::Unreadable);
}

QSize fittedFrameSize(QSize stored, int maxPixelSize)
{
    const int longest = std::max(stored.width(), stored.height());
    if (maxPixelSize <= 0 || longest <= maxPixelSize)
        return stored;
    const double scale = static_cast<double>(maxPixelSize) / longest;
    return {std::max(1, static_cast<int>(std::lround(stored.width() * scale))),
            std::max(1, static_cast<int>(std::lround(stored.height() * scale)))};
}

}  // namespace platform
