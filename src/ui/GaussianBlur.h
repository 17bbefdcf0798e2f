#pragma once

#include <QImage>

namespace ui {

// A Gaussian blur of standard deviation `sigma` pixels, run as a horizontal and a vertical
// pass over premultiplied channels. Small deviations apply the kernel exactly; larger ones
// (the usual cover radii of 2 to 90) run three matched box blurs per pass, whose cost doesn't
// grow with the radius. Pixels beyond the edges repeat the edge pixels, so a
// blurred cover stays opaque to its borders. The result has the input's size and comes in
// ARGB32 premultiplied; a sigma that is not positive returns the input converted.
QImage gaussianBlur(const QImage& image, double sigma);

}  // namespace ui
