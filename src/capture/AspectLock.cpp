#include "capture/AspectLock.h"

#include <string>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace capture {

std::optional<double> ratio(AspectLock lock) {
    switch (lock) {
        case AspectLock::free:
            return std::nullopt;
        case AspectLock::widescreen:
            return 16.0 / 9.0;
        case AspectLock::standard:
            return 4.0 / 3.0;
        case AspectLock::square:
            return 1.0;
        case AspectLock::portrait:
            return 0.8;
        case AspectLock::vertical:
            return 0.5625;
    }
    return std::nullopt;
}

AspectLock nextInCycle(AspectLock lock) {
    const auto& cases = foundation::json::EnumNames<AspectLock>::cases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].first == lock) return cases[(i + 1) % cases.size()].first;
    }
    return AspectLock::free;
}

AspectLock loadAspectLock(const platform::Defaults& defaults) {
    return settings::read(defaults, settings::captureAspectLock);
}

void saveAspectLock(platform::Defaults& defaults, AspectLock lock) {
    settings::write(defaults, settings::captureAspectLock, lock);
}

}  // namespace capture
