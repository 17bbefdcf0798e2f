#include "capture/RecordSetupStep.h"

#include <algorithm>
#include <cmath>

namespace capture {

std::optional<QRectF> cameraBubbleRect(const QRectF& selection) {
    const double w = selection.width();
    const double h = selection.height();
    const double side = std::min(std::max(kBubbleShare * std::min(w, h), kBubbleMinimum),
                                 kBubbleMaximum);
    if (w < kBubbleFit * side || h < kBubbleFit * side) return std::nullopt;

    // The upper bound is applied last, so it wins when the two cross.
    const auto place = [side](double min, double max, double centre) {
        return std::min(std::max(centre - side / 2, min + kBubbleMargin),
                        max - kBubbleMargin - side);
    };
    const double x = place(selection.left(), selection.right(), selection.left() + 0.86 * w);
    const double y = place(selection.top(), selection.bottom(), selection.top() + 0.82 * h);
    // The smallest whole-point rectangle holding the square; rounding noise of the shares
    // (0.82 × 600 is 491.99999…) doesn't push an edge out by a whole point.
    constexpr double kNoise = 1e-9;
    const double left = std::floor(x + kNoise);
    const double top = std::floor(y + kNoise);
    return QRectF(left, top, std::ceil(x + side - kNoise) - left,
                  std::ceil(y + side - kNoise) - top);
}

}  // namespace capture
