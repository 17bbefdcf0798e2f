#include "annotation/editor/StoredLookConversion.h"

#include <algorithm>

#include <QString>

#include "foundation/Paths.h"

namespace annotation {

namespace json = foundation::json;

namespace {

StoredColor storedColor(const AnnotationBackgroundColor& color) {
    return {color.id, color.title, color.red, color.green, color.blue, color.alpha};
}

AnnotationBackgroundColor backgroundColor(const StoredColor& color) {
    return {color.id, color.title, color.red, color.green, color.blue, color.alpha};
}

std::filesystem::path resolved(const std::string& path, const WallpaperResolver& resolve) {
    const std::filesystem::path url(path);
    return resolve ? resolve(url) : url;
}

template <typename E>
E caseNamed(const std::optional<std::string>& name, E fallback) {
    if (!name) return fallback;
    return json::enumFromName<E>(*name).value_or(fallback);
}

// Something besides white space and line breaks, of any script (a no-break or an ideographic
// space is blank too).
bool holdsSomething(const std::string& text) {
    return !QString::fromStdString(text).trimmed().isEmpty();
}

double unitClamped(double value) {
    if (!(value > 0)) return 0;
    return std::min(value, 1.0);
}

}  // namespace

StoredGradient storedGradient(const AnnotationBackgroundGradient& gradient) {
    StoredGradient stored{gradient.id, gradient.title, {}, gradient.startPoint.x,
                          gradient.startPoint.y, gradient.endPoint.x, gradient.endPoint.y};
    for (const auto& color : gradient.colors) stored.colors.push_back(storedColor(color));
    return stored;
}

AnnotationBackgroundGradient backgroundGradient(const StoredGradient& stored) {
    AnnotationBackgroundGradient gradient{stored.id, stored.title, {}, {stored.startX, stored.startY},
                                          {stored.endX, stored.endY}};
    for (const auto& color : stored.colors) gradient.colors.push_back(backgroundColor(color));
    return gradient;
}

StoredBackgroundStyle storedBackgroundStyle(const AnnotationBackgroundStyle& style) {
    if (const auto* color = style.solidColor()) return {storedColor(*color)};
    if (const auto* gradient = style.gradientValue()) return {storedGradient(*gradient)};
    if (const auto* wallpaper = style.wallpaper()) {
        return {StoredBackgroundStyle::CustomWallpaper{foundation::storedFilePath(wallpaper->url)}};
    }
    return {};
}

AnnotationBackgroundStyle backgroundStyle(const StoredBackgroundStyle& stored,
                                          const WallpaperResolver& resolve) {
    if (const auto* color = std::get_if<StoredColor>(&stored.value)) {
        return AnnotationBackgroundStyle::solid(backgroundColor(*color));
    }
    if (const auto* gradient = std::get_if<StoredGradient>(&stored.value)) {
        return AnnotationBackgroundStyle::gradient(backgroundGradient(*gradient));
    }
    if (const auto* wallpaper = std::get_if<StoredBackgroundStyle::CustomWallpaper>(&stored.value)) {
        return AnnotationBackgroundStyle::customWallpaper({resolved(wallpaper->path, resolve)});
    }
    return AnnotationBackgroundStyle::none();
}

StoredProgressiveBlurSettings storedProgressiveBlur(const AnnotationProgressiveBlurSettings& blur) {
    return {blur.isEnabled,
            std::string(json::enumName(blur.edgeMode)),
            std::string(json::enumName(blur.mode)),
            blur.strength,
            blur.falloff,
            blur.focusSize,
            blur.focusPosition.x,
            blur.focusPosition.y,
            blur.directionDegrees,
            false};
}

AnnotationProgressiveBlurSettings progressiveBlurSettings(const StoredProgressiveBlurSettings& stored) {
    AnnotationProgressiveBlurSettings blur;
    blur.isEnabled = stored.isEnabled;
    blur.edgeMode = caseNamed(stored.edgeMode, stored.isEnabled
                                                   ? AnnotationProgressiveBlurEdgeMode::clipped
                                                   : AnnotationProgressiveBlurEdgeMode::bleed);
    blur.mode = stored.mode == "directional" ? AnnotationProgressiveBlurMode::directional
                                             : AnnotationProgressiveBlurMode::radial;
    blur.strength = stored.strength;
    blur.falloff = stored.falloff;
    blur.focusSize = stored.focusSize.value_or(0.45);
    blur.focusPosition = {stored.focusX, stored.focusY};
    blur.directionDegrees = stored.directionDegrees;
    return blur;
}

StoredBackground storedBackground(const AnnotationBackgroundSettings& settings) {
    StoredBackground stored;
    stored.style = storedBackgroundStyle(settings.style);
    stored.padding = settings.padding;
    stored.cornerRadius = settings.cornerRadius;
    stored.shadow = settings.shadow;
    stored.shadowStyle = std::string(json::enumName(settings.shadowStyle));
    stored.aspectRatio = std::string(json::enumName(settings.aspectRatio));
    stored.alignment = std::string(json::enumName(settings.alignment));
    if (settings.customWallpaper) stored.customWallpaperPath = foundation::storedFilePath(settings.customWallpaper->url);
    const AnnotationCameraSettings& camera = settings.camera;
    stored.camera = StoredCameraSettings{camera.projectionVersion, camera.panX, camera.panY,
                                         camera.tiltXDegrees, camera.tiltYDegrees,
                                         camera.rotationXDegrees, camera.rotationYDegrees,
                                         camera.rollDegrees, camera.fieldOfViewDegrees, camera.zoom};
    stored.progressiveBlur = storedProgressiveBlur(settings.progressiveBlur);
    const auto& border = settings.border;
    stored.border = StoredScreenshotBorder{border.isEnabled, CodableSwatch::from(border.color),
                                           border.thickness, border.opacity};
    const auto& mark = settings.watermark;
    stored.watermark = StoredWatermark{mark.isEnabled,
                                       mark.text,
                                       mark.density,
                                       mark.fontSize,
                                       mark.rotationDegrees,
                                       mark.opacity,
                                       {mark.color.red, mark.color.green, mark.color.blue,
                                        mark.color.alpha}};
    if (settings.backdropBlur > 0.001) stored.backdropBlur = settings.backdropBlur;
    if (settings.backdropGrain > 0.001) stored.backdropGrain = settings.backdropGrain;
    if (settings.windowFrame != AnnotationWindowFrame::none) {
        stored.windowFrame = std::string(json::enumName(settings.windowFrame));
        stored.windowFrameIsDark = settings.windowFrameTone == AnnotationWindowFrameTone::dark;
        stored.windowFrameTone = std::string(json::enumName(settings.windowFrameTone));
    }
    if (holdsSomething(settings.browserAddress)) stored.browserAddress = settings.browserAddress;
    return stored;
}

AnnotationBackgroundSettings backgroundSettings(const StoredBackground& stored,
                                                const WallpaperResolver& resolve) {
    AnnotationBackgroundSettings settings;
    settings.style = backgroundStyle(stored.style, resolve);
    settings.padding = stored.padding;
    settings.cornerRadius = stored.cornerRadius;
    settings.shadow = stored.shadow;
    settings.shadowStyle = caseNamed(stored.shadowStyle, AnnotationShadowStyle::soft);
    settings.aspectRatio = caseNamed(std::optional(stored.aspectRatio),
                                     AnnotationBackgroundAspectRatio::automatic);
    settings.alignment = caseNamed(std::optional(stored.alignment), AnnotationBackgroundAlignment::center);
    if (stored.customWallpaperPath) {
        settings.customWallpaper = AnnotationCustomWallpaper{resolved(*stored.customWallpaperPath, resolve)};
    }
    if (const auto& camera = stored.camera) {
        settings.camera = AnnotationCameraSettings{camera->panX,
                                                   camera->panY,
                                                   camera->tiltXDegrees,
                                                   camera->tiltYDegrees,
                                                   camera->rotationXDegrees,
                                                   camera->rotationYDegrees,
                                                   camera->rollDegrees,
                                                   camera->fieldOfViewDegrees,
                                                   camera->zoom,
                                                   camera->projectionVersion.value_or(1)};
    }
    if (stored.progressiveBlur) settings.progressiveBlur = progressiveBlurSettings(*stored.progressiveBlur);
    if (const auto& border = stored.border) {
        settings.border = {border->isEnabled, border->color.swatch(), border->thickness, border->opacity};
    }
    if (const auto& mark = stored.watermark) {
        settings.watermark = {mark->isEnabled,
                              mark->text,
                              mark->density,
                              mark->fontSize,
                              mark->rotationDegrees,
                              mark->opacity,
                              {mark->color.red, mark->color.green, mark->color.blue, mark->color.alpha}};
    }
    settings.backdropBlur = unitClamped(stored.backdropBlur.value_or(0));
    settings.backdropGrain = unitClamped(stored.backdropGrain.value_or(0));
    settings.windowFrame = caseNamed(stored.windowFrame, AnnotationWindowFrame::none);
    const auto tone = stored.windowFrameTone
                          ? json::enumFromName<AnnotationWindowFrameTone>(*stored.windowFrameTone)
                          : std::nullopt;
    settings.windowFrameTone = tone.value_or(stored.windowFrameIsDark.value_or(false)
                                                 ? AnnotationWindowFrameTone::dark
                                                 : AnnotationWindowFrameTone::light);
    settings.browserAddress = stored.browserAddress.value_or("");
    // Stored numbers are outside input: they come back within what the look's controls set, so
    // a document or a saved look with a padding of 50 does not ask for a canvas of gigabytes.
    return withinLookRanges(std::move(settings));
}

}  // namespace annotation
