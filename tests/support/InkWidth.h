#pragma once

#include <algorithm>
#include <functional>

#include <QImage>

namespace testing_support {

// How wide the ink in `image` is: from its leftmost to its rightmost column holding a pixel
// that `isInk` takes for ink; 0 without any.
inline int inkWidth(const QImage& image, const std::function<bool(QRgb)>& isInk) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isInk(image.pixel(x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right < left ? 0 : right - left + 1;
}

}  // namespace testing_support
