#pragma once

#include <QImage>
#include <optional>

namespace studio::render {

// The dissolve of a crossfade: the held picture of the outgoing clip mixed into the current one.
// Pixel values are mixed as stored, without colour conversion. Keeps no state, so all frame
// threads of an export may share one.
class StudioTransitionBlender {
public:
    // A new picture of the current picture's size: `held` with weight `progress` (held to 0…1)
    // and `current` with the rest. A held picture of another (non-empty) size is stretched onto
    // the current one's frame, each axis on its own. None when no picture can be made.
    std::optional<QImage> blend(const QImage& held, const QImage& current, double progress) const;
};

}  // namespace studio::render
