#include "app/DefaultLooksReset.h"

#include <gtest/gtest.h>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "studio/document/StoredRecordingStudioStyle.h"

namespace {

using studio::RememberedStudioLooks;

TEST(DefaultLooksResetTest, NewCapturesStartFromTheBuiltInLooksAndSavedLooksStay) {
    platform::Defaults defaults;
    const studio::BundledWallpapers wallpapers;
    annotation::AnnotationBackgroundPresetStore screenshotLooks(defaults);
    studio::RecordingStudioStylePresetStore studioLooks(defaults, wallpapers, std::nullopt);
    ASSERT_TRUE(screenshotLooks.savePreset("Ocean", {}));
    screenshotLooks.setActivePresetID(screenshotLooks.presets().front().id);
    ASSERT_TRUE(studioLooks.saveCurrentLook(studio::RecordingStudioStyle{}));
    ASSERT_TRUE(studioLooks.activePresetID());
    RememberedStudioLooks remembered(defaults, wallpapers);
    remembered.rememberBackground(studio::AnnotationBackgroundStyle{studio::StoredColor{"", "", 1, 0, 0, 1}});
    ASSERT_NE(remembered.lastUsedBackground(), remembered.defaultBackground());
    remembered.rememberCamera({});
    defaults.setData(settings::annotationStylePreset.key, foundation::Data{{'{', '}'}});
    defaults.setData(settings::lookMemory.key, foundation::Data{{'{', '}'}});

    // Twice: a second reset with nothing left to clear leaves the same values.
    for (int round = 0; round < 2; ++round) {
        app::resetDefaultLooks(defaults, screenshotLooks, studioLooks, wallpapers);
        EXPECT_FALSE(defaults.hasStoredValue(RememberedStudioLooks::cameraKey));
        EXPECT_FALSE(defaults.hasStoredValue(settings::annotationStylePreset.key));
        EXPECT_FALSE(defaults.hasStoredValue(settings::lookMemory.key));
        EXPECT_EQ(remembered.lastUsedBackground(), remembered.defaultBackground());
        EXPECT_EQ(screenshotLooks.presets().size(), 1u);
        EXPECT_FALSE(screenshotLooks.activePresetID());
        EXPECT_EQ(studioLooks.presets().size(), 1u);
        EXPECT_FALSE(studioLooks.activePresetID());
        // What the stores wrote is what a fresh start reads.
        EXPECT_FALSE(annotation::AnnotationBackgroundPresetStore::loadLibrary(defaults).activePresetID);
        EXPECT_FALSE(studio::RecordingStudioStylePresetStore(defaults, wallpapers, std::nullopt).activePresetID());
    }
}

}  // namespace
