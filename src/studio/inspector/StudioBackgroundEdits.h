#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Uuid.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/document/StudioColorGrade.h"

namespace annotation {
class AnnotationBackgroundStyle;
class AnnotationWallpaperStore;
}  // namespace annotation

// What the background section of the Studio sidebar does to the model, apart from its widgets:
// which look it edits, the writes of each control, the motion backdrop's switch and setters,
// and which controls it shows or enables. Main thread only, like the model.
namespace studio {

class RecordingStudioModel;

// The sidebar's own state that the background section reads and writes. The sidebar keeps it
// for as long as it is shown, so it outlives every build of the section.
struct StudioBackgroundSidebarState {
    bool showsAdvancedShadow = false;
    // The motion backdrop last set up in this sidebar; turning the motion on again restores it.
    std::optional<StudioMotionBackground> lastMotion;
};

// The motion backdrop of a first switch-on.
StudioMotionBackground firstMotionBackground();

// The clip whose own look the section edits: the clip in scope when its look sets a backdrop
// or frame value of its own (a camera of its own does not count); none edits the recording.
std::optional<foundation::Uuid> lookPieceID(const RecordingStudioModel& model);
// The look the edited controls read: that clip's look, else the recording's.
RecordingStudioStyle editedLook(const RecordingStudioModel& model);
// Writes a change of the edited look: into that clip's own look, else into the recording's
// (each one grouped "Change Look" step of the model).
void setLookValue(RecordingStudioModel& model,
                  const std::function<void(RecordingStudioStyle&)>& change);
// Writes a change of the recording's own look, whatever clip is in scope.
void setBaseLookValue(RecordingStudioModel& model,
                      const std::function<void(RecordingStudioStyle&)>& change);

// The picker's backdrops in the Studio's terms and back.
AnnotationBackgroundStyle studioBackdrop(const annotation::AnnotationBackgroundStyle& picked);
annotation::AnnotationBackgroundStyle pickerBackdrop(const AnnotationBackgroundStyle& backdrop);
void selectBackdrop(RecordingStudioModel& model,
                    const annotation::AnnotationBackgroundStyle& picked);
// A picture the user chose: remembered among the recent ones (when a store is given), then the
// backdrop of the look edited now.
void useBackgroundImage(RecordingStudioModel& model, annotation::AnnotationWallpaperStore* store,
                        const std::filesystem::path& file);

// The motion backdrop always belongs to the recording's look. Turning it on brings back the
// last one set up (or the first one), off removes it; `lastMotion` stays.
void setMotionOn(RecordingStudioModel& model, const StudioBackgroundSidebarState& state, bool on);
// Each replaces one field of the motion backdrop and remembers the result; nothing without one.
void setMotionStyle(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                    StudioMotionStyle style);
void setMotionPalette(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                      StudioMotionPalette palette);
void setMotionSpeed(RecordingStudioModel& model, StudioBackgroundSidebarState& state, double speed);

// One slider of the section: what it is called, the value it edits, its range, the value a
// double-click restores and its read-out.
struct StudioLookSlider {
    std::string title;
    double RecordingStudioStyle::*field = nullptr;
    double lo = 0;
    double hi = 1;
    double defaultValue = 0;
    std::function<std::string(double)> valueText;
};
// "Padding", "Corners", "Shadow", "Blur" (on the edited look).
const std::vector<StudioLookSlider>& frameSliders();
// "Distance", "Angle", "Softness" of the directional shadow.
const std::vector<StudioLookSlider>& directionalShadowSliders();

// "Brightness" and "Contrast" of the recording's screen grade.
struct StudioGradeSlider {
    std::string title;
    double StudioColorGrade::*field = nullptr;
};
const std::vector<StudioGradeSlider>& screenGradeSliders();
void setScreenGradeValue(RecordingStudioModel& model, double StudioColorGrade::*field,
                         double value);

// Which controls show and which can be used, for the look edited now.
struct StudioBackgroundControls {
    bool showsBlur = false;              // a wallpaper or picked image only
    bool advancedShadowEnabled = false;  // a shadow of at least 0.01
    // A clip's own look keeps no directional shadow: its controls then only show the
    // recording's and cannot be changed there.
    bool directionalSwitchEnabled = false;
    bool directionalSlidersEnabled = false;  // ... and only while the switch is on
};
StudioBackgroundControls backgroundControls(const RecordingStudioModel& model);

}  // namespace studio
