#pragma once

#include <cstdint>
#include <span>

#include <QImage>

namespace platform {
struct Screen;
}

namespace notch {

// A whole display's capture without the nearly black band a camera housing leaves along its
// top edge. The band is the display's top safe-area inset scaled to the image; when at most
// 0.2 % of its pixels are brighter than 14 in any channel it is cut, with two rows more, but
// never the last row. Displays without a housing (every Linux display) and unknown displays
// keep the image unchanged.
QImage trimNotchBand(const QImage& image, std::uint32_t displayID,
                     std::span<const platform::Screen> screens);

// The dark-band test on the image's top `rows` rows.
bool isDarkBand(const QImage& image, int rows);

}  // namespace notch
