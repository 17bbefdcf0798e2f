#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/editor/AnnotationBackgroundPreset.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/AnnotationLookTransition.h"

// The rules behind the look panel's controls, apart from any widget.
namespace annotation {

class AnnotationBackgroundPresetStore;
class AnnotationEditorModel;

// The springs of the panels' animated edits: the look panel's, and the tilt panel's.
inline constexpr double kLookSpringResponse = 0.18;
inline constexpr double kTiltSpringResponse = 0.28;
inline constexpr double kPanelSpringDamping = 0.85;
// The spring of `response` for an animated edit, none under reduce motion (applied at once).
std::optional<LookTransition> panelSpring(double response, bool reduceMotion);

// The edit rule of the inspector panels: the change is made on a copy of the model's look,
// and the copy is stored only when it differs as a whole, shown moving along `transition` when
// there is one. Returns whether it was stored.
bool storeLookChange(AnnotationEditorModel& model,
                     const std::function<void(AnnotationBackgroundSettings&)>& change,
                     std::optional<LookTransition> transition = std::nullopt);

// The outline choices of the look panel's "Outline" menu.
enum class FrameOutline { none, light, dark };
// The choice a border reads as: `none` when it is off or too thin or faint to see; `light` or
// `dark` for the exact preset colours at any visible thickness and opacity; nothing otherwise.
std::optional<FrameOutline> frameOutline(const AnnotationScreenshotBorderSettings& border);
// `none` only switches the border off; `light` and `dark` write all of their preset.
AnnotationScreenshotBorderSettings applyFrameOutline(AnnotationScreenshotBorderSettings border,
                                                     FrameOutline choice);

// The look with its backdrop switched on (the remembered backdrop, else the default one) or
// off (no backdrop, the outline off, everything else kept).
AnnotationBackgroundSettings withBackground(
    AnnotationBackgroundSettings settings, bool enabled,
    const std::optional<AnnotationBackgroundStyle>& lastBackdrop);
// The look with another backdrop; a wallpaper is also kept as the look's custom wallpaper.
AnnotationBackgroundSettings withBackdrop(AnnotationBackgroundSettings settings,
                                          const AnnotationBackgroundStyle& style);

// A saved look shows as chosen while it equals the current look once both are normalised.
bool savedLookMatches(const AnnotationBackgroundPreset& preset,
                      const AnnotationBackgroundSettings& current);
// The look a saved look puts on the screenshot (a moved built-in wallpaper found again).
AnnotationBackgroundSettings savedLookSettings(const AnnotationBackgroundPreset& preset);

// Why a look was not saved.
struct LookSaveRefusal {
    enum class Kind { blankName, wallpaperMissing, nameClash };
    Kind kind;
    // What the notice names: the missing picture's file name, or the name as typed.
    std::string subject;
};
// Saves the look under the typed name. The store refuses without a reason, so the reason is
// found first, in this order: a blank name, a wallpaper picture that is gone, a name in use.
std::expected<AnnotationBackgroundPreset, LookSaveRefusal> saveLook(
    AnnotationBackgroundPresetStore& store, std::string_view typedName,
    const AnnotationBackgroundSettings& settings);
// The notice of a refusal ("Couldn't save that look" and what went wrong); none for a blank
// name, which was never a name.
struct LookSaveRefusalText {
    std::string title;
    std::string detail;
};
std::optional<LookSaveRefusalText> describe(const LookSaveRefusal& refusal);

}  // namespace annotation
