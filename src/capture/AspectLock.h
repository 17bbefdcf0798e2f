#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/JsonCoding.h"

namespace platform {
class Defaults;
}

namespace capture {

// The aspect lock of the overlay's area. The declaration order is also the cycle of a Shift
// tap: after `vertical` comes `free` again.
enum class AspectLock { free, widescreen, standard, square, portrait, vertical };

// Width ÷ height; nothing for `free`.
std::optional<double> ratio(AspectLock lock);
AspectLock nextInCycle(AspectLock lock);

// Stored under "captureAspectLock" as the case name; missing or unknown reads as `free`.
inline constexpr std::string_view kAspectLockKey = "captureAspectLock";
AspectLock loadAspectLock(const platform::Defaults& defaults);
void saveAspectLock(platform::Defaults& defaults, AspectLock lock);

}  // namespace capture

template <>
struct foundation::json::EnumNames<capture::AspectLock> {
    static constexpr std::array cases{std::pair{capture::AspectLock::free, "free"},
                                      std::pair{capture::AspectLock::widescreen, "widescreen"},
                                      std::pair{capture::AspectLock::standard, "standard"},
                                      std::pair{capture::AspectLock::square, "square"},
                                      std::pair{capture::AspectLock::portrait, "portrait"},
                                      std::pair{capture::AspectLock::vertical, "vertical"}};
};
