#include "studio/document/AnnotationBackgroundStyle.h"

#include <system_error>

#include "foundation/Paths.h"

namespace studio {

namespace {

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

std::optional<std::filesystem::path> wallpaperImage(const BundledWallpapers& bundled, const std::string& id) {
    if (bundled.resourceFolder.empty()) return std::nullopt;
    const std::string name = "wallpaper-" + id + ".jpg";
    for (const auto& candidate : {bundled.resourceFolder / name, bundled.resourceFolder / "Wallpapers" / name}) {
        if (isFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

const AnnotationBackgroundStyle::Value& AnnotationBackgroundStyle::value() const {
    static const Value none{None{}};
    return m_value ? *m_value : none;
}

std::filesystem::path BundledWallpapers::resolvedURL(const std::filesystem::path& url) const {
    // A name alone is a built-in wallpaper stored by name, never a file where the program runs.
    if (url.is_absolute() && isFile(url)) return url;
    const std::string stem = url.stem().string();
    constexpr std::string_view kPrefix = "wallpaper-";
    if (stem.starts_with(kPrefix)) {
        const std::string id = stem.substr(kPrefix.size());
        for (const Wallpaper& wallpaper : wallpapers) {
            if (wallpaper.id != id) continue;
            if (auto image = wallpaperImage(*this, id)) return *image;
        }
    }
    return url;
}

std::optional<AnnotationBackgroundStyle> BundledWallpapers::builtInWallpaper(const std::string& id) const {
    auto image = wallpaperImage(*this, id);
    if (!image) return std::nullopt;
    return AnnotationBackgroundStyle{AnnotationCustomWallpaper{*image}};
}

AnnotationBackgroundStyle backgroundFromStored(const StoredBackgroundStyle& stored, const BundledWallpapers& bundled) {
    return std::visit(
        [&](const auto& content) -> AnnotationBackgroundStyle {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, StoredColor>) {
                return {content};
            } else if constexpr (std::is_same_v<T, StoredGradient>) {
                return {BackdropGradient{content.id, content.title, content.colors, {content.startX, content.startY},
                                         {content.endX, content.endY}}};
            } else if constexpr (std::is_same_v<T, StoredBackgroundStyle::CustomWallpaper>) {
                return {AnnotationCustomWallpaper{bundled.resolvedURL(content.path)}};
            } else {
                return {};
            }
        },
        stored.value);
}

StoredBackgroundStyle storedBackground(const AnnotationBackgroundStyle& style) {
    return std::visit(
        [](const auto& content) -> StoredBackgroundStyle {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, StoredColor>) {
                return {content};
            } else if constexpr (std::is_same_v<T, BackdropGradient>) {
                return {StoredGradient{content.id, content.title, content.colors, content.startPoint.x,
                                       content.startPoint.y, content.endPoint.x, content.endPoint.y}};
            } else if constexpr (std::is_same_v<T, AnnotationCustomWallpaper>) {
                return {StoredBackgroundStyle::CustomWallpaper{foundation::storedFilePath(content.url)}};
            } else {
                return {};
            }
        },
        style.value());
}

}  // namespace studio
