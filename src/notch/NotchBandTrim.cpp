#include "notch/NotchBandTrim.h"

#include <algorithm>
#include <cmath>

#include "platform/ScreenProvider.h"

namespace notch {

namespace {

constexpr int kBrightChannel = 14;
constexpr double kAllowedBrightShare = 0.002;
constexpr int kExtraRows = 2;

}  // namespace

bool isDarkBand(const QImage& image, int rows) {
    if (image.isNull() || rows <= 0 || image.width() <= 0) return false;
    const QImage strip =
        image.copy(0, 0, image.width(), std::min(rows, image.height()))
            .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (strip.isNull()) return false;
    const std::int64_t pixels = std::int64_t(strip.width()) * strip.height();
    if (pixels == 0) return false;
    const auto allowed = static_cast<std::int64_t>(std::floor(pixels * kAllowedBrightShare));
    std::int64_t bright = 0;
    for (int y = 0; y < strip.height(); ++y) {
        const uchar* line = strip.constScanLine(y);
        for (int x = 0; x < strip.width(); ++x) {
            const uchar* pixel = line + 4 * x;
            if (pixel[0] > kBrightChannel || pixel[1] > kBrightChannel ||
                pixel[2] > kBrightChannel) {
                if (++bright > allowed) return false;
            }
        }
    }
    return true;
}

QImage trimNotchBand(const QImage& image, std::uint32_t displayID,
                     std::span<const platform::Screen> screens) {
    const auto screen = std::ranges::find(screens, displayID, &platform::Screen::displayID);
    if (screen == screens.end()) return image;
    const double top = screen->safeAreaTopInset;
    const double height = screen->frame.height();
    if (!(top > 0) || !(height > 0)) return image;
    const double band = top * image.height() / height;
    if (!std::isfinite(band)) return image;
    const auto rows = static_cast<long long>(std::round(band));  // halves away from zero
    if (rows <= 0 || rows >= image.height()) return image;
    if (!isDarkBand(image, int(rows))) return image;
    const int cut = std::min(int(rows) + kExtraRows, image.height() - 1);
    const QImage trimmed = image.copy(0, cut, image.width(), image.height() - cut);
    return trimmed.isNull() ? image : trimmed;
}

}  // namespace notch
