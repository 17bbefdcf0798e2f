#include "settings/AfterCaptureSettings.h"

#include <string>

#include "platform/Defaults.h"

namespace settings {

namespace {

// One legacy on/off key: when it reads true (or holds nothing and `absent` is true) the rule
// applies and gives `choice`. Rules are tried in order; the first that applies wins.
template <typename Choice>
struct LegacyRule {
    std::string_view key;
    bool absent;
    Choice choice;
};

constexpr LegacyRule<AfterScreenshot> kScreenshotRules[] = {
    {"afterCapture.screenshot.annotate", false, AfterScreenshot::openEditor},
    {"afterCapture.screenshot.upload", false, AfterScreenshot::copyLink},
    {"afterCapture.screenshot.showOverlay", true, AfterScreenshot::copyAndShowCard},
    {"autoSaveScreenshots", false, AfterScreenshot::saveToFolder},
};

constexpr LegacyRule<AfterRecording> kRecordingRules[] = {
    {"afterCapture.recording.openVideoEditor", true, AfterRecording::openEditor},
    {"afterCapture.recording.upload", false, AfterRecording::copyLink},
    {"afterCapture.recording.save", false, AfterRecording::saveToFolder},
};

bool legacyBool(const platform::Defaults& defaults, std::string_view key, bool absent) {
    return defaults.object(key) ? defaults.boolValue(key) : absent;
}

template <typename Choice, size_t N>
Choice firstApplying(const platform::Defaults& defaults, const LegacyRule<Choice> (&rules)[N],
                     Choice otherwise) {
    for (const auto& rule : rules) {
        if (legacyBool(defaults, rule.key, rule.absent)) return rule.choice;
    }
    return otherwise;
}

template <typename Choice>
void seed(platform::Defaults& defaults, std::string_view key, Choice legacy) {
    if (defaults.string(key)) return;
    defaults.setString(key, std::string(foundation::json::enumName(legacy)));
}

template <typename Choice>
Choice stored(const platform::Defaults& defaults, std::string_view key, Choice fallback) {
    auto text = defaults.string(key);
    if (!text) return fallback;
    return foundation::json::enumFromName<Choice>(*text).value_or(fallback);
}

}  // namespace

AfterScreenshot legacyAfterScreenshot(const platform::Defaults& defaults) {
    return firstApplying(defaults, kScreenshotRules, AfterScreenshot::copyAndShowCard);
}

AfterRecording legacyAfterRecording(const platform::Defaults& defaults) {
    return firstApplying(defaults, kRecordingRules, AfterRecording::openEditor);
}

void migrateAfterCaptureSettings(platform::Defaults& defaults) {
    seed(defaults, kAfterScreenshotKey, legacyAfterScreenshot(defaults));
    seed(defaults, kAfterRecordingKey, legacyAfterRecording(defaults));
}

AfterScreenshot currentAfterScreenshot(platform::Defaults& defaults) {
    migrateAfterCaptureSettings(defaults);
    return stored(defaults, kAfterScreenshotKey, AfterScreenshot::copyAndShowCard);
}

AfterRecording currentAfterRecording(platform::Defaults& defaults) {
    migrateAfterCaptureSettings(defaults);
    return stored(defaults, kAfterRecordingKey, AfterRecording::openEditor);
}

}  // namespace settings
