#include "studio/inspector/StudioBackgroundEdits.h"

#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

namespace {

using S = RecordingStudioStyle;

constexpr double kCornersTop = 0.08;
constexpr double kShadowShown = 0.01;

void changeMotion(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                  const std::function<void(StudioMotionBackground&)>& change) {
    if (!model.style().motionBackground) return;
    StudioMotionBackground motion = *model.style().motionBackground;
    change(motion);
    setBaseLookValue(model, [&motion](S& style) { style.motionBackground = motion; });
    state.lastMotion = motion;
}

}  // namespace

StudioMotionBackground firstMotionBackground() {
    return {
        .style = StudioMotionStyle::aurora, .palette = StudioMotionPalette::ocean, .speed = 1.0};
}

std::optional<foundation::Uuid> lookPieceID(const RecordingStudioModel& model) {
    const auto target = model.lookTargetClipID();
    if (!target) return std::nullopt;
    const auto found = model.pieceLooks().find(*target);
    if (found == model.pieceLooks().end() || !found->second.hasOverrides()) return std::nullopt;
    return target;
}

RecordingStudioStyle editedLook(const RecordingStudioModel& model) {
    const auto piece = lookPieceID(model);
    return piece ? model.look(*piece) : model.style();
}

void setLookValue(RecordingStudioModel& model, const std::function<void(S&)>& change) {
    if (const auto piece = lookPieceID(model)) {
        model.setLook(change, *piece);
        return;
    }
    setBaseLookValue(model, change);
}

void setBaseLookValue(RecordingStudioModel& model, const std::function<void(S&)>& change) {
    RecordingStudioStyle style = model.style();
    change(style);
    model.setStyle(std::move(style));
}

AnnotationBackgroundStyle studioBackdrop(const annotation::AnnotationBackgroundStyle& picked) {
    // A picked picture is kept as the file it is. The stored form names a wallpaper the program
    // ships by its name alone, which only the program's list of wallpapers finds again: through
    // it the pick would be a name that no file answers to, and the backdrop would draw empty.
    if (const annotation::AnnotationCustomWallpaper* wallpaper = picked.wallpaper()) {
        return AnnotationBackgroundStyle{AnnotationCustomWallpaper{wallpaper->url}};
    }
    // Colours and gradients: the stored form is shared by both.
    return backgroundFromStored(annotation::storedBackgroundStyle(picked), BundledWallpapers{});
}

annotation::AnnotationBackgroundStyle pickerBackdrop(const AnnotationBackgroundStyle& backdrop) {
    return annotation::backgroundStyle(storedBackground(backdrop));
}

void selectBackdrop(RecordingStudioModel& model,
                    const annotation::AnnotationBackgroundStyle& picked) {
    const AnnotationBackgroundStyle backdrop = studioBackdrop(picked);
    setLookValue(model, [&backdrop](S& style) { style.background = backdrop; });
}

void useBackgroundImage(RecordingStudioModel& model, annotation::AnnotationWallpaperStore* store,
                        const std::filesystem::path& file) {
    if (store) store->rememberRecent(file);
    const AnnotationBackgroundStyle backdrop{AnnotationCustomWallpaper{file}};
    setLookValue(model, [&backdrop](S& style) { style.background = backdrop; });
}

void setMotionOn(RecordingStudioModel& model, const StudioBackgroundSidebarState& state, bool on) {
    std::optional<StudioMotionBackground> motion;
    if (on) motion = state.lastMotion.value_or(firstMotionBackground());
    setBaseLookValue(model, [&motion](S& style) { style.motionBackground = motion; });
}

void setMotionStyle(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                    StudioMotionStyle style) {
    changeMotion(model, state, [style](StudioMotionBackground& motion) { motion.style = style; });
}

void setMotionPalette(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                      StudioMotionPalette palette) {
    changeMotion(model, state,
                 [palette](StudioMotionBackground& motion) { motion.palette = palette; });
}

void setMotionSpeed(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                    double speed) {
    changeMotion(model, state, [speed](StudioMotionBackground& motion) { motion.speed = speed; });
}

const std::vector<StudioLookSlider>& frameSliders() {
    static const std::vector<StudioLookSlider> sliders{
        {"Padding", &S::padding, 0, 0.18, 0.06, ui::percentText},
        {"Corners", &S::cornerRadius, 0, kCornersTop, 0.02,
         [](double v) { return ui::percentText(v / kCornersTop); }},
        {"Shadow", &S::shadow, 0, 1, 0.45, ui::percentText},
        {"Blur", &S::backgroundBlur, 0, 1, 0, ui::percentText},
    };
    return sliders;
}

const std::vector<StudioLookSlider>& directionalShadowSliders() {
    static const std::vector<StudioLookSlider> sliders{
        {"Distance", &S::shadowDistance, 0, 1, 0.35, ui::percentText},
        {"Angle", &S::shadowAngle, -180, 180, 30, degreesText},
        {"Softness", &S::shadowBlur, 0, 1, 0.5, ui::percentText},
    };
    return sliders;
}

const std::vector<StudioGradeSlider>& screenGradeSliders() {
    static const std::vector<StudioGradeSlider> sliders{
        {"Brightness", &StudioColorGrade::brightness},
        {"Contrast", &StudioColorGrade::contrast},
    };
    return sliders;
}

void setScreenGradeValue(RecordingStudioModel& model, double StudioColorGrade::*field,
                         double value) {
    setBaseLookValue(model, [field, value](S& style) { style.screenGrade.*field = value; });
}

StudioBackgroundControls backgroundControls(const RecordingStudioModel& model) {
    const bool ownLook = lookPieceID(model).has_value();
    const RecordingStudioStyle look = editedLook(model);
    StudioBackgroundControls controls;
    controls.showsBlur = std::holds_alternative<AnnotationCustomWallpaper>(look.background.value());
    controls.advancedShadowEnabled = look.shadow >= kShadowShown;
    controls.directionalSwitchEnabled = controls.advancedShadowEnabled && !ownLook;
    controls.directionalSlidersEnabled =
        controls.directionalSwitchEnabled && look.shadowDirectional;
    return controls;
}

}  // namespace studio
