#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "settings/StoredChoices.h"

namespace platform {
class Defaults;
}

namespace capture {

// The aspect lock of the overlay's area. The declaration order is also the cycle of a Shift
// tap: after `vertical` comes `free` again.
using AspectLock = settings::AspectLock;

// Width ÷ height; nothing for `free`.
std::optional<double> ratio(AspectLock lock);
AspectLock nextInCycle(AspectLock lock);

// Stored as the case name (settings::captureAspectLock); missing or unknown reads as `free`.
AspectLock loadAspectLock(const platform::Defaults& defaults);
void saveAspectLock(platform::Defaults& defaults, AspectLock lock);

}  // namespace capture
