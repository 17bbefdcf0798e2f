#pragma once

#include "studio/document/AnnotationBackgroundStyle.h"

namespace annotation {
class AnnotationBackgroundPresetStore;
}
namespace platform {
class Defaults;
}
namespace studio {
class RecordingStudioStylePresetStore;
}

namespace app {

// Puts the looks new captures start from back to the built-in ones: no active screenshot or
// Studio preset (saved presets stay), the Studio's default backdrop as the last used one, and
// no remembered camera, tool style or screenshot look. Main thread.
void resetDefaultLooks(platform::Defaults& defaults, annotation::AnnotationBackgroundPresetStore& screenshotLooks,
                       studio::RecordingStudioStylePresetStore& studioLooks, const studio::BundledWallpapers& wallpapers);

}  // namespace app
