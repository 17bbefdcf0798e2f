#include "app/DefaultLooksReset.h"

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "studio/document/StoredRecordingStudioStyle.h"

namespace app {

void resetDefaultLooks(platform::Defaults& defaults, annotation::AnnotationBackgroundPresetStore& screenshotLooks,
                       studio::RecordingStudioStylePresetStore& studioLooks, const studio::BundledWallpapers& wallpapers) {
    screenshotLooks.setActivePresetID(std::nullopt);
    studioLooks.selectPreset(std::nullopt);
    studio::RememberedStudioLooks remembered(defaults, wallpapers);
    remembered.rememberBackground(remembered.defaultBackground());
    defaults.remove(studio::RememberedStudioLooks::cameraKey);
    defaults.remove(settings::annotationStylePreset.key);
    defaults.remove(settings::lookMemory.key);
}

}  // namespace app
