#include "settings/AfterCaptureSettings.h"

#include <string>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace settings {

namespace {

// One legacy on/off key: when it reads true (an absent key reads as its default) the rule
// applies and gives `choice`. Rules are tried in order; the first that applies wins.
template <typename Choice>
struct LegacyRule {
    const BoolSetting& setting;
    Choice choice;
};

constexpr LegacyRule<AfterScreenshot> kScreenshotRules[] = {
    {legacyScreenshotAnnotate, AfterScreenshot::openEditor},
    {legacyScreenshotUpload, AfterScreenshot::copyLink},
    {legacyScreenshotShowOverlay, AfterScreenshot::copyAndShowCard},
    {legacyAutoSaveScreenshots, AfterScreenshot::saveToFolder},
};

constexpr LegacyRule<AfterRecording> kRecordingRules[] = {
    {legacyRecordingOpenVideoEditor, AfterRecording::openEditor},
    {legacyRecordingUpload, AfterRecording::copyLink},
    {legacyRecordingSave, AfterRecording::saveToFolder},
};

template <typename Choice, size_t N>
Choice firstApplying(const platform::Defaults& defaults, const LegacyRule<Choice> (&rules)[N],
                     Choice otherwise) {
    for (const auto& rule : rules) {
        if (read(defaults, rule.setting)) return rule.choice;
    }
    return otherwise;
}

// A choice that holds text already is left alone.
template <typename Choice>
void seed(platform::Defaults& defaults, const ChoiceSetting<Choice>& setting, Choice legacy) {
    if (defaults.string(setting.key)) return;
    write(defaults, setting, legacy);
}

}  // namespace

AfterScreenshot legacyAfterScreenshot(const platform::Defaults& defaults) {
    return firstApplying(defaults, kScreenshotRules, AfterScreenshot::copyAndShowCard);
}

AfterRecording legacyAfterRecording(const platform::Defaults& defaults) {
    return firstApplying(defaults, kRecordingRules, AfterRecording::openEditor);
}

void migrateAfterCaptureSettings(platform::Defaults& defaults) {
    seed(defaults, afterScreenshot, legacyAfterScreenshot(defaults));
    seed(defaults, afterRecording, legacyAfterRecording(defaults));
}

AfterScreenshot currentAfterScreenshot(platform::Defaults& defaults) {
    migrateAfterCaptureSettings(defaults);
    return read(defaults, afterScreenshot);
}

AfterRecording currentAfterRecording(platform::Defaults& defaults) {
    migrateAfterCaptureSettings(defaults);
    return read(defaults, afterRecording);
}

}  // namespace settings
