#include "annotation/editor/LookPanelLogic.h"

#include <algorithm>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "annotation/editor/look/LookThumbnail.h"

namespace annotation {

namespace {

const AnnotationSwatch kLightOutline{"white", "White", 0.96, 0.96, 0.96, 1};
const AnnotationSwatch kDarkOutline{"black", "Black", 0.02, 0.02, 0.024, 1};

bool isExactly(const AnnotationSwatch& color, const AnnotationSwatch& preset) {
    return color.id == preset.id && color.title == preset.title && color.red == preset.red &&
           color.green == preset.green && color.blue == preset.blue && color.alpha == preset.alpha;
}

}  // namespace

std::optional<LookTransition> panelSpring(double response, bool reduceMotion) {
    if (reduceMotion) return std::nullopt;
    return LookTransition{response, kPanelSpringDamping};
}

bool storeLookChange(AnnotationEditorModel& model,
                     const std::function<void(AnnotationBackgroundSettings&)>& change,
                     std::optional<LookTransition> transition) {
    AnnotationBackgroundSettings copy = model.backgroundSettings();
    change(copy);
    if (copy == model.backgroundSettings()) return false;
    model.setBackgroundSettings(std::move(copy), transition);
    return true;
}

std::optional<FrameOutline> frameOutline(const AnnotationScreenshotBorderSettings& border) {
    // Written so that a NaN thickness or opacity reads as no outline.
    if (!border.isEnabled || !(border.thickness > 0.0001) || !(border.opacity > 0.0001)) {
        return FrameOutline::none;
    }
    if (isExactly(border.color, kLightOutline)) return FrameOutline::light;
    if (isExactly(border.color, kDarkOutline)) return FrameOutline::dark;
    return std::nullopt;
}

AnnotationScreenshotBorderSettings applyFrameOutline(AnnotationScreenshotBorderSettings border,
                                                     FrameOutline choice) {
    switch (choice) {
        case FrameOutline::none:
            border.isEnabled = false;
            break;
        case FrameOutline::light:
            border = {true, kLightOutline, 0.006, 0.9};
            break;
        case FrameOutline::dark:
            border = {true, kDarkOutline, 0.006, 0.85};
            break;
    }
    return border;
}

AnnotationBackgroundSettings withBackground(
    AnnotationBackgroundSettings settings, bool enabled,
    const std::optional<AnnotationBackgroundStyle>& lastBackdrop) {
    if (enabled) {
        settings.style =
            lastBackdrop && !lastBackdrop->isNone() ? *lastBackdrop : defaultBackdrop();
    } else {
        settings.style = AnnotationBackgroundStyle::none();
        settings.border.isEnabled = false;
    }
    return settings;
}

AnnotationBackgroundSettings withBackdrop(AnnotationBackgroundSettings settings,
                                          const AnnotationBackgroundStyle& style) {
    settings.style = style;
    if (const AnnotationCustomWallpaper* wallpaper = style.wallpaper())
        settings.customWallpaper = *wallpaper;
    return settings;
}

AnnotationBackgroundSettings savedLookSettings(const AnnotationBackgroundPreset& preset) {
    return backgroundSettings(preset.background, [](const std::filesystem::path& file) {
        return BundledWallpapers::resolvedURL(file);
    });
}

bool savedLookMatches(const AnnotationBackgroundPreset& preset,
                      const AnnotationBackgroundSettings& current) {
    return normalizedForPresetComparison(savedLookSettings(preset)) ==
           normalizedForPresetComparison(current);
}

std::expected<AnnotationBackgroundPreset, LookSaveRefusal> saveLook(
    AnnotationBackgroundPresetStore& store, std::string_view typedName,
    const AnnotationBackgroundSettings& settings) {
    const std::string name(typedName);
    if (AnnotationBackgroundPreset::normalizedName(name).empty()) {
        return std::unexpected(LookSaveRefusal{LookSaveRefusal::Kind::blankName, name});
    }
    if (isWallpaperMissing(settings)) {
        return std::unexpected(
            LookSaveRefusal{LookSaveRefusal::Kind::wallpaperMissing,
                            settings.style.wallpaper()->url.filename().string()});
    }
    if (auto saved = store.savePreset(name, settings)) return *saved;
    return std::unexpected(LookSaveRefusal{LookSaveRefusal::Kind::nameClash, name});
}

std::optional<LookSaveRefusalText> describe(const LookSaveRefusal& refusal) {
    switch (refusal.kind) {
        case LookSaveRefusal::Kind::blankName:
            return std::nullopt;
        case LookSaveRefusal::Kind::wallpaperMissing:
            return LookSaveRefusalText{
                "Couldn't save that look",
                "Its background picture “" + refusal.subject + "” can't be found."};
        case LookSaveRefusal::Kind::nameClash:
            return LookSaveRefusalText{"Couldn't save that look",
                                       "There's already a look called “" + refusal.subject + "”."};
    }
    return std::nullopt;
}

}  // namespace annotation
