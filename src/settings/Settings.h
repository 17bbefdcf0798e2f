#pragma once

#include "settings/AfterCaptureSettings.h"
#include "settings/Setting.h"
#include "settings/StoredChoices.h"
#include "settings/SurfacePlacement.h"

// Every key the program keeps in the settings file, with its type and what it reads as when
// absent: one line per setting. The key texts are the stored file's format; never change one.
// Read and write with settings::read(defaults, settings::playSounds) and settings::write.

namespace settings {

// General
inline constexpr BoolSetting playSounds{"playSounds", true};
inline constexpr BoolSetting notchPeek{"notchPeek", false};
inline constexpr BoolSetting showsDockIcon{"showsDockIcon", true, StoredBool::booleanOnly};
inline constexpr ChoiceSetting<AppAppearance> appAppearance{"appAppearance", AppAppearance::light};
inline constexpr ChoiceSetting<AppIconStyle> appIconStyle{"appIconStyle", AppIconStyle::classic};
inline constexpr ChoiceSetting<SurfacePlacement> surfacePlacement{"surfacePlacement",
                                                                  SurfacePlacement::window};
inline constexpr DataSetting libraryWindowFrame{"libraryWindowFrame"};  // QWidget::saveGeometry
// The capture shortcut, a JSON-encoded shortcuts::HotkeyShortcut; absent: Alt+1.
inline constexpr DataSetting captureHotkey{"captureHotkey.area"};

// After a capture
inline constexpr ChoiceSetting<AfterScreenshot> afterScreenshot{"afterCapture.screenshot",
                                                                AfterScreenshot::copyAndShowCard};
inline constexpr ChoiceSetting<AfterRecording> afterRecording{"afterCapture.recording",
                                                              AfterRecording::openEditor};
// The on/off keys of earlier versions, only read, once, to seed the two choices above.
inline constexpr BoolSetting legacyScreenshotAnnotate{"afterCapture.screenshot.annotate", false};
inline constexpr BoolSetting legacyScreenshotUpload{"afterCapture.screenshot.upload", false};
inline constexpr BoolSetting legacyScreenshotShowOverlay{"afterCapture.screenshot.showOverlay", true};
inline constexpr BoolSetting legacyAutoSaveScreenshots{"autoSaveScreenshots", false};
inline constexpr BoolSetting legacyRecordingOpenVideoEditor{"afterCapture.recording.openVideoEditor", true};
inline constexpr BoolSetting legacyRecordingUpload{"afterCapture.recording.upload", false};
inline constexpr BoolSetting legacyRecordingSave{"afterCapture.recording.save", false};

// Capture and recording
inline constexpr ChoiceSetting<AspectLock> captureAspectLock{"captureAspectLock", AspectLock::free};
// An object from a display's stable identifier to its last area, "{{x, y}, {w, h}}".
inline constexpr JsonSetting captureLastAreas{"captureOverlay.lastAreas"};
inline constexpr TextSetting recordingCameraDevice{"recordingCameraDeviceID"};
inline constexpr TextSetting recordingMicrophoneDevice{"recordingMicrophoneDeviceID"};
inline constexpr BoolSetting recordingSystemAudio{"recordingSystemAudio", true};
inline constexpr BoolSetting recordingShowsOwnControls{"recordingShowsOwnControls", false};
// Leave the taskbar and desktop icons out of screen recordings.
inline constexpr BoolSetting recordingCleanDesktop{"recordingCleanDesktop", false};
// Keep the shadow around a captured window.
inline constexpr BoolSetting captureWindowShadow{"captureWindowShadow", false};

// Export
inline constexpr ChoiceSetting<ScreenshotExportFormat> exportFormat{"exportFormat",
                                                                    ScreenshotExportFormat::png};
// Absent or empty: the default export folder.
inline constexpr TextSetting exportDirectoryPath{"exportDirectoryPath"};

// Screenshot editor
// The remembered tool and style of the editor, a JSON-encoded annotation::AnnotationStylePreset.
inline constexpr DataSetting annotationStylePreset{"annotationStylePreset"};
// The last look of the editor, a JSON-encoded annotation::StoredBackground.
inline constexpr DataSetting lookMemory{"lookMemory.v1"};
// The pictures picked as wallpapers, most recent first: an array of absolute paths.
inline constexpr JsonSetting recentWallpaperPaths{"annotationBackground.recentWallpaperPaths"};
// The ids of the favourite built-in wallpapers joined with ",", shared by both editors.
inline constexpr TextSetting favoriteWallpaperIDs{"favoriteWallpaperIDs"};
// The saved looks: a JSON library of version 1 (annotation::AnnotationBackgroundPresetStore);
// bytes found unreadable at start are copied to the recovery key before they are replaced.
inline constexpr DataSetting backgroundPresetLibrary{"annotationBackgroundPresetLibrary.v1"};
inline constexpr DataSetting backgroundPresetRecovery{"annotationBackgroundPresetLibrary.v1.recovery"};
// The saved looks of earlier versions, only read, once, to migrate them into the library.
inline constexpr DataSetting legacyBackgroundPresets{"annotationBackgroundPresets"};
inline constexpr TextSetting legacyBackgroundActivePresetID{"annotationBackgroundActivePresetID"};
// Smart redaction: the kinds of detail to cover (an array of case names; absent: all but
// amounts) and the cover style's case name (absent: blur).
inline constexpr JsonSetting smartRedactionKinds{"smartRedaction.hiddenKinds.v1"};
inline constexpr TextSetting smartRedactionCover{"smartRedaction.cover.v1"};

// Cloud upload: the worker's address as the user typed it (the token lives in the Secret
// Service only) and the default of an upload's social-preview flag.
inline constexpr TextSetting cloudWorkerURL{"cloudWorkerURL"};
inline constexpr BoolSetting cloudUploadDefaultSocialEnabled{"cloudUploadDefaultSocialEnabled", true};
// A token kept as plain text by earlier versions: moved into the Secret Service once, then removed.
inline constexpr TextSetting legacyCloudUploadToken{"cloudUploadToken"};
// Settings of a bucket upload that nothing uses: deleted at every start.
inline constexpr TextSetting legacyCloudBucket{"cloud_s3_bucket"};
inline constexpr TextSetting legacyCloudRegion{"cloud_s3_region"};
inline constexpr TextSetting legacyCloudEndpoint{"cloud_s3_endpoint"};
inline constexpr TextSetting legacyCloudPublicURLBase{"cloud_s3_public_url_base"};

// Calls `visit` with every entry above, so checks can run over the whole table. A new entry
// goes here too.
template <typename Visitor>
constexpr void forEachSetting(Visitor&& visit) {
    visit(playSounds);
    visit(notchPeek);
    visit(showsDockIcon);
    visit(appAppearance);
    visit(appIconStyle);
    visit(surfacePlacement);
    visit(libraryWindowFrame);
    visit(captureHotkey);
    visit(afterScreenshot);
    visit(afterRecording);
    visit(legacyScreenshotAnnotate);
    visit(legacyScreenshotUpload);
    visit(legacyScreenshotShowOverlay);
    visit(legacyAutoSaveScreenshots);
    visit(legacyRecordingOpenVideoEditor);
    visit(legacyRecordingUpload);
    visit(legacyRecordingSave);
    visit(captureAspectLock);
    visit(captureLastAreas);
    visit(recordingCameraDevice);
    visit(recordingMicrophoneDevice);
    visit(recordingSystemAudio);
    visit(recordingShowsOwnControls);
    visit(recordingCleanDesktop);
    visit(captureWindowShadow);
    visit(exportFormat);
    visit(exportDirectoryPath);
    visit(annotationStylePreset);
    visit(lookMemory);
    visit(recentWallpaperPaths);
    visit(favoriteWallpaperIDs);
    visit(backgroundPresetLibrary);
    visit(backgroundPresetRecovery);
    visit(legacyBackgroundPresets);
    visit(legacyBackgroundActivePresetID);
    visit(smartRedactionKinds);
    visit(smartRedactionCover);
    visit(cloudWorkerURL);
    visit(cloudUploadDefaultSocialEnabled);
    visit(legacyCloudUploadToken);
    visit(legacyCloudBucket);
    visit(legacyCloudRegion);
    visit(legacyCloudEndpoint);
    visit(legacyCloudPublicURLBase);
}

}  // namespace settings
