#include "settings/AfterCaptureSettings.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace {

using settings::AfterRecording;
using settings::AfterScreenshot;
using Value = platform::Defaults::Value;

struct MigrationCase {
    const char* name;
    std::map<std::string, Value> legacy;
    const char* screenshot;  // text the migration stores
    const char* recording;
};

const MigrationCase kMigrationCases[] = {
    {"fresh installation", {}, "copyAndShowCard", "openEditor"},
    {"annotate wins over upload",
     {{"afterCapture.screenshot.annotate", true}, {"afterCapture.screenshot.upload", true}},
     "openEditor", "openEditor"},
    {"upload alone", {{"afterCapture.screenshot.upload", true}}, "copyLink", "openEditor"},
    {"overlay off, auto-save on",
     {{"afterCapture.screenshot.showOverlay", false}, {"autoSaveScreenshots", true}},
     "saveToFolder", "openEditor"},
    // The overlay counts as on while it holds nothing, so auto-save alone never wins.
    {"auto-save with overlay absent", {{"autoSaveScreenshots", true}}, "copyAndShowCard",
     "openEditor"},
    {"overlay off and nothing else", {{"afterCapture.screenshot.showOverlay", false}},
     "copyAndShowCard", "openEditor"},
    {"legacy booleans stored as text",
     {{"afterCapture.screenshot.annotate", "YES"}, {"afterCapture.recording.openVideoEditor", "NO"},
      {"afterCapture.recording.save", 1}},
     "openEditor", "saveToFolder"},
    {"video editor off, upload on",
     {{"afterCapture.recording.openVideoEditor", false}, {"afterCapture.recording.upload", true},
      {"afterCapture.recording.save", true}},
     "copyAndShowCard", "copyLink"},
    {"video editor off and nothing else", {{"afterCapture.recording.openVideoEditor", false}},
     "copyAndShowCard", "openEditor"},
};

TEST(AfterCaptureSettingsTest, MigrationSeedsBothSettingsFromLegacyKeys) {
    for (const MigrationCase& c : kMigrationCases) {
        SCOPED_TRACE(c.name);
        platform::Defaults defaults;
        for (const auto& [key, value] : c.legacy) defaults.set(key, value);

        settings::migrateAfterCaptureSettings(defaults);

        EXPECT_EQ(defaults.string(settings::afterScreenshot.key), c.screenshot);
        EXPECT_EQ(defaults.string(settings::afterRecording.key), c.recording);
        for (const auto& [key, value] : c.legacy) {
            EXPECT_EQ(defaults.object(key), value) << key << " is only read";
        }
    }
}

TEST(AfterCaptureSettingsTest, MigrationRunsOnceAndLaterLegacyChangesDoNothing) {
    platform::Defaults defaults;
    EXPECT_EQ(settings::currentAfterScreenshot(defaults), AfterScreenshot::copyAndShowCard);
    EXPECT_EQ(settings::currentAfterRecording(defaults), AfterRecording::openEditor);

    defaults.setBool("afterCapture.screenshot.annotate", true);
    defaults.setBool("afterCapture.recording.openVideoEditor", false);
    defaults.setBool("afterCapture.recording.save", true);
    EXPECT_EQ(settings::currentAfterScreenshot(defaults), AfterScreenshot::copyAndShowCard);
    EXPECT_EQ(settings::currentAfterRecording(defaults), AfterRecording::openEditor);
}

TEST(AfterCaptureSettingsTest, ReadersReturnTheStoredCase) {
    platform::Defaults defaults;
    defaults.setString(settings::afterScreenshot.key, "saveToFolder");
    defaults.setString(settings::afterRecording.key, "copyLink");
    defaults.setBool("afterCapture.screenshot.annotate", true);  // ignored: text is stored
    EXPECT_EQ(settings::currentAfterScreenshot(defaults), AfterScreenshot::saveToFolder);
    EXPECT_EQ(settings::currentAfterRecording(defaults), AfterRecording::copyLink);
}

TEST(AfterCaptureSettingsTest, UnknownTextReadsAsDefaultAndIsKept) {
    platform::Defaults defaults;
    defaults.setString(settings::afterScreenshot.key, "sendByFax");
    defaults.setString(settings::afterRecording.key, "copyAndShowCard");  // a screenshot-only case
    defaults.setBool("afterCapture.recording.upload", true);

    EXPECT_EQ(settings::currentAfterScreenshot(defaults), AfterScreenshot::copyAndShowCard);
    EXPECT_EQ(settings::currentAfterRecording(defaults), AfterRecording::openEditor);
    EXPECT_EQ(defaults.string(settings::afterScreenshot.key), "sendByFax");
    EXPECT_EQ(defaults.string(settings::afterRecording.key), "copyAndShowCard");
}

TEST(AfterCaptureSettingsTest, NonTextValueCountsAsNothingStored) {
    // A setting of the wrong type is replaced by the legacy choice, as if it were absent.
    platform::Defaults defaults;
    defaults.setBool(settings::afterScreenshot.key, true);
    defaults.setBool("afterCapture.screenshot.upload", true);
    EXPECT_EQ(settings::currentAfterScreenshot(defaults), AfterScreenshot::copyLink);
    EXPECT_EQ(defaults.string(settings::afterScreenshot.key), "copyLink");
}

}  // namespace
