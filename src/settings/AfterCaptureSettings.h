#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "foundation/JsonCoding.h"

namespace platform {
class Defaults;
}

namespace settings {

// What happens right after a screenshot; the preview stack carries it out. Stored by case name
// (settings::afterScreenshot).
enum class AfterScreenshot { copyAndShowCard, saveToFolder, openEditor, copyLink };

// What happens right after a recording. Stored by case name (settings::afterRecording).
enum class AfterRecording { openEditor, saveToFolder, copyLink };

// Seeds the two settings from the on/off keys of earlier versions, once: a key that holds
// text already is left alone, and the legacy keys are only read. Run at launch and by the
// readers below.
void migrateAfterCaptureSettings(platform::Defaults& defaults);

// The choice the legacy keys express (what the migration stores).
AfterScreenshot legacyAfterScreenshot(const platform::Defaults& defaults);
AfterRecording legacyAfterRecording(const platform::Defaults& defaults);

// The settings in effect, after the migration. A stored text that names no case reads as
// the default (copyAndShowCard, openEditor) and stays stored until the user picks a value.
AfterScreenshot currentAfterScreenshot(platform::Defaults& defaults);
AfterRecording currentAfterRecording(platform::Defaults& defaults);

}  // namespace settings

template <>
struct foundation::json::EnumNames<settings::AfterScreenshot> {
    static constexpr std::array cases{
        std::pair{settings::AfterScreenshot::copyAndShowCard, "copyAndShowCard"},
        std::pair{settings::AfterScreenshot::saveToFolder, "saveToFolder"},
        std::pair{settings::AfterScreenshot::openEditor, "openEditor"},
        std::pair{settings::AfterScreenshot::copyLink, "copyLink"},
    };
};

template <>
struct foundation::json::EnumNames<settings::AfterRecording> {
    static constexpr std::array cases{
        std::pair{settings::AfterRecording::openEditor, "openEditor"},
        std::pair{settings::AfterRecording::saveToFolder, "saveToFolder"},
        std::pair{settings::AfterRecording::copyLink, "copyLink"},
    };
};
