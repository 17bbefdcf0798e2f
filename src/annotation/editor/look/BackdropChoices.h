#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/BundledWallpapers.h"

// What the backdrop picker offers for a selection, apart from any widget: its tabs, the
// wallpaper sections with favourites, the colours and the user's images.
namespace annotation {

enum class BackdropKind { wallpaper, gradient, color, image, motion };
std::string_view title(BackdropKind kind);
// The tab on which a style is chosen: built-in wallpapers and no backdrop on Wallpaper, other
// pictures on Image.
BackdropKind kindFor(const AnnotationBackgroundStyle& style);

// The 17 solid colours of the Color tab, in order.
const std::vector<AnnotationBackgroundColor>& backdropColorPresets();
// The selected colour when it is none of the presets (a colour from the panel).
std::optional<AnnotationBackgroundColor> customBackdropColor(const AnnotationBackgroundStyle& selection);

// The Image tab's pictures: the recent ones that are neither built-in wallpapers nor the
// desktop picture, at most ten.
std::vector<AnnotationCustomWallpaper> imageTabPictures(const std::vector<AnnotationCustomWallpaper>& recent,
                                                        const std::optional<AnnotationCustomWallpaper>& desktop);
inline constexpr std::size_t kImageTabLimit = 10;

// Favourites as stored: ids joined with ","; empty pieces are dropped when read.
std::vector<std::string> favoriteIDList(std::string_view stored);
std::string joinedFavoriteIDs(const std::vector<std::string>& ids);
// Appends a missing id, removes the first occurrence of a present one.
std::vector<std::string> toggledFavorite(std::vector<std::string> ids, const std::string& id);

// The Wallpaper tab's sections for a selection, over a catalogue (the built-in one in the
// program, a small one in tests). Main thread only.
class WallpaperSections {
public:
    using Wallpaper = BundledWallpapers::Wallpaper;
    using Category = BundledWallpapers::Category;
    static constexpr std::size_t kCollapsedCount = 6;
    static constexpr std::size_t kCollapsedFamilies = 3;
    static constexpr std::string_view kFavoritesKey = "Favorites";

    struct State {
        std::set<std::string> expandedFamilies;
        bool showsAllFamilies = false;
        std::vector<std::string> favoriteIDs;
    };

    WallpaperSections(const std::vector<Wallpaper>& catalogue, const AnnotationBackgroundStyle& selection);

    // The favourites (none) or a family: favourites in their order, retired ones too; a family
    // in catalogue order, a retired one only while selected.
    std::vector<Wallpaper> wallpapers(std::optional<Category> family, const State& state) const;
    // Families with something to show, in family order.
    std::vector<Category> wallpaperFamilies(const State& state) const;
    // The first three (all of them when fewer than four or asked for), the selected family
    // taking the last place when it would be hidden.
    std::vector<Category> visibleFamilies(const State& state) const;
    std::optional<Category> selectedFamily() const;
    // Expanded when asked for, or when the selected wallpaper lies beyond the sixth.
    bool isFamilyExpanded(const std::string& key, const std::vector<Wallpaper>& wallpapers, const State& state) const;
    // Expanded only because of the selection: collapsing would hide it.
    bool isExpansionForced(const std::string& key, const std::vector<Wallpaper>& wallpapers, const State& state) const;
    bool isSelected(const Wallpaper& wallpaper) const;
    // "Less" or "All <n>"; none for six or fewer.
    static std::optional<std::string> expandLabel(std::size_t count, bool expanded);
    // A random offered wallpaper other than the selected one; none when there is no other.
    std::optional<Wallpaper> randomWallpaper(std::mt19937& random) const;

private:
    const std::vector<Wallpaper>& m_catalogue;
    std::optional<Wallpaper> m_selected;
};

}  // namespace annotation
