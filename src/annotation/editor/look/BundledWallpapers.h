#pragma once

#include <QImage>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation::BundledWallpapers {

// Groups of the backdrop picker, in its order.
enum class Category { glow, waves, vivid, orbs, marble, rays, light, glass, folds, hills, minimal };
std::string_view title(Category category);

// A wallpaper that ships with the program as "wallpaper-<id>.jpg" and its thumbnail
// "wallpaper-<id>-thumb.jpg". A retired one still ships and is still recognised in stored
// looks, but isn't offered.
struct Wallpaper {
    std::string_view id;
    std::string_view title;
    Category category;
    bool isRetired = false;

    bool operator==(const Wallpaper&) const = default;

    // The thumbnail's file, else the picture's, else none. There is no decoded thumbnail here:
    // the tiles decode this file through the wallpaper preview cache, which is bounded and held
    // only while a picker shows, rather than keeping all 124 for the life of the process.
    std::optional<std::filesystem::path> thumbnailURL() const;
    // The look's style for this wallpaper; none when its picture is missing.
    std::optional<AnnotationBackgroundStyle> backgroundStyle() const;
};

// Every row, retired ones too, in catalogue order (124).
const std::vector<Wallpaper>& catalogue();
// The rows offered (77), in catalogue order.
const std::vector<Wallpaper>& all();
// Per category in picker order, its offered rows; categories without any are left out.
const std::vector<std::pair<Category, std::vector<Wallpaper>>>& sections();
// "tide", the program's default wallpaper.
const Wallpaper& defaultWallpaper();

// The resource "<name>.jpg" at the top of the resource folder, else in its "Wallpapers"
// subfolder, else none.
std::optional<std::filesystem::path> resourceURL(std::string_view name);
// The built-in wallpaper a file name names ("wallpaper-<id>.<ext>"); retired ones too.
std::optional<Wallpaper> wallpaper(const std::filesystem::path& file);
// A stored path that no longer exists, or a name alone, that names a built-in wallpaper moves
// to its resource in this copy of the program; any other path comes back unchanged.
std::filesystem::path resolvedURL(const std::filesystem::path& file);

// Where resources are looked up: foundation's resourceFolder().
const std::filesystem::path& resourceFolder();
void setResourceFolder(std::filesystem::path folder);

}  // namespace annotation::BundledWallpapers

template <>
struct foundation::json::EnumNames<annotation::BundledWallpapers::Category> {
    using E = annotation::BundledWallpapers::Category;
    static constexpr std::array cases{
        std::pair{E::glow, "glow"},   std::pair{E::waves, "waves"},    std::pair{E::vivid, "vivid"},
        std::pair{E::orbs, "orbs"},   std::pair{E::marble, "marble"},  std::pair{E::rays, "rays"},
        std::pair{E::light, "light"}, std::pair{E::glass, "glass"},    std::pair{E::folds, "folds"},
        std::pair{E::hills, "hills"}, std::pair{E::minimal, "minimal"}};
};
