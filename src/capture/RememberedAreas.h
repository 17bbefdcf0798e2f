#pragma once

#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class Defaults;
}

namespace capture {

// The last area used on each display, kept across runs (settings::captureLastAreas): an object
// from the display's stable identifier string to the area in display-local points, written
// "{{x, y}, {width, height}}". Entries of displays that are not attached are kept. An object
// holding anything but texts counts as nothing stored.

// A display as the remembered areas know it.
struct RememberedAreaDisplay {
    std::uint32_t displayID = 0;      // identifies the display within this run
    std::optional<std::string> uuid;  // identifies it across runs; none: nothing kept
    QSizeF size;                      // in points
};

// "{{x, y}, {width, height}}", each number the shortest text that reads back the same.
std::string rectString(const QRectF& rect);
// The form above (spaces optional); anything else, or a non-finite number, gives nothing.
std::optional<QRectF> rectFromString(std::string_view text);

// The remembered area of every given display that has one: at least 4 pt each way and still
// inside the display (an area stored at a larger resolution is not offered). A text that is
// no area loses only its own display's area.
std::map<std::uint32_t, QRectF> loadRememberedAreas(
    const platform::Defaults& defaults, std::span<const RememberedAreaDisplay> displays);

// Stores `rect` for the display `uuid`, keeping every other entry; stored areas that count as
// nothing are replaced by a fresh object.
void saveRememberedArea(platform::Defaults& defaults, const std::string& uuid, const QRectF& rect);

}  // namespace capture
