#pragma once

#include <filesystem>
#include <functional>

#include "annotation/editor/StoredBackground.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"

// The live look and its stored form, both ways. Storing never fails; reading back never fails
// either: a missing part takes its default and an unknown text its fallback.

namespace annotation {

// Where a stored wallpaper path leads now (a shipped wallpaper that moved is found again);
// the identity when none is given.
using WallpaperResolver = std::function<std::filesystem::path(const std::filesystem::path&)>;

StoredBackground storedBackground(const AnnotationBackgroundSettings& settings);
AnnotationBackgroundSettings backgroundSettings(const StoredBackground& stored,
                                                const WallpaperResolver& resolve = {});

StoredBackgroundStyle storedBackgroundStyle(const AnnotationBackgroundStyle& style);
AnnotationBackgroundStyle backgroundStyle(const StoredBackgroundStyle& stored,
                                          const WallpaperResolver& resolve = {});

StoredGradient storedGradient(const AnnotationBackgroundGradient& gradient);
AnnotationBackgroundGradient backgroundGradient(const StoredGradient& stored);

StoredProgressiveBlurSettings storedProgressiveBlur(const AnnotationProgressiveBlurSettings& blur);
AnnotationProgressiveBlurSettings progressiveBlurSettings(const StoredProgressiveBlurSettings& stored);

}  // namespace annotation
