#include "annotation/editor/look/BackdropChoices.h"

#include <algorithm>

namespace annotation {

namespace {

using Wallpaper = BundledWallpapers::Wallpaper;

std::optional<Wallpaper> namedWallpaper(const AnnotationBackgroundStyle& style) {
    const AnnotationCustomWallpaper* wallpaper = style.wallpaper();
    if (!wallpaper) return std::nullopt;
    return BundledWallpapers::wallpaper(wallpaper->url);
}

bool sameColor(const AnnotationBackgroundColor& a, const AnnotationBackgroundColor& b) {
    return a.id == b.id && a.title == b.title && a.red == b.red && a.green == b.green && a.blue == b.blue &&
           a.alpha == b.alpha;
}

}  // namespace

std::string_view title(BackdropKind kind) {
    switch (kind) {
        case BackdropKind::wallpaper: return "Wallpaper";
        case BackdropKind::gradient: return "Gradient";
        case BackdropKind::color: return "Color";
        case BackdropKind::image: return "Image";
        case BackdropKind::motion: return "Motion";
    }
    return "Wallpaper";
}

BackdropKind kindFor(const AnnotationBackgroundStyle& style) {
    switch (style.kind()) {
        case AnnotationBackgroundStyle::Kind::solid: return BackdropKind::color;
        case AnnotationBackgroundStyle::Kind::gradient: return BackdropKind::gradient;
        case AnnotationBackgroundStyle::Kind::customWallpaper:
            return namedWallpaper(style) ? BackdropKind::wallpaper : BackdropKind::image;
        case AnnotationBackgroundStyle::Kind::none: break;
    }
    return BackdropKind::wallpaper;
}

const std::vector<AnnotationBackgroundColor>& backdropColorPresets() {
    static const std::vector<AnnotationBackgroundColor> presets{
        {"snow", "Snow", 1.0, 1.0, 1.0, 1.0},         {"fog", "Fog", 0.86, 0.87, 0.89, 1.0},
        {"slate", "Slate", 0.29, 0.32, 0.37, 1.0},    {"ink", "Ink", 0.07, 0.08, 0.10, 1.0},
        {"midnight", "Midnight", 0.04, 0.06, 0.13, 1.0}, {"royal", "Royal", 0.106, 0.231, 1.0, 1.0},
        {"violet", "Violet", 0.45, 0.29, 0.91, 1.0},  {"magenta", "Magenta", 0.87, 0.19, 0.55, 1.0},
        {"coral", "Coral", 0.98, 0.40, 0.38, 1.0},    {"tangerine", "Tangerine", 0.98, 0.52, 0.16, 1.0},
        {"sunflower", "Sunflower", 0.99, 0.78, 0.20, 1.0}, {"pine", "Pine", 0.10, 0.42, 0.33, 1.0},
        {"teal", "Teal", 0.05, 0.56, 0.60, 1.0},      {"seafoam", "Mint", 0.87, 0.96, 0.92, 1.0},
        {"lilac", "Lilac", 0.91, 0.89, 1.0, 1.0},     {"peach", "Peach", 0.98, 0.80, 0.69, 1.0},
        {"butter", "Butter", 0.99, 0.90, 0.62, 1.0},
    };
    return presets;
}

std::optional<AnnotationBackgroundColor> customBackdropColor(const AnnotationBackgroundStyle& selection) {
    const AnnotationBackgroundColor* color = selection.solidColor();
    if (!color) return std::nullopt;
    for (const AnnotationBackgroundColor& preset : backdropColorPresets())
        if (sameColor(preset, *color)) return std::nullopt;
    return *color;
}

std::vector<AnnotationCustomWallpaper> imageTabPictures(const std::vector<AnnotationCustomWallpaper>& recent,
                                                        const std::optional<AnnotationCustomWallpaper>& desktop) {
    std::vector<AnnotationCustomWallpaper> pictures;
    for (const AnnotationCustomWallpaper& picture : recent) {
        if (BundledWallpapers::wallpaper(picture.url)) continue;
        if (desktop && picture == *desktop) continue;
        pictures.push_back(picture);
        if (pictures.size() == kImageTabLimit) break;
    }
    return pictures;
}

std::vector<std::string> favoriteIDList(std::string_view stored) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start <= stored.size()) {
        const std::size_t comma = std::min(stored.find(',', start), stored.size());
        if (comma > start) ids.emplace_back(stored.substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

std::string joinedFavoriteIDs(const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) {
        if (!joined.empty()) joined += ',';
        joined += id;
    }
    return joined;
}

std::vector<std::string> toggledFavorite(std::vector<std::string> ids, const std::string& id) {
    if (const auto it = std::ranges::find(ids, id); it != ids.end())
        ids.erase(it);
    else
        ids.push_back(id);
    return ids;
}

WallpaperSections::WallpaperSections(const std::vector<Wallpaper>& catalogue, const AnnotationBackgroundStyle& selection)
    : m_catalogue(catalogue) {
    if (const auto named = namedWallpaper(selection)) {
        // The entry of this catalogue with that id (a test catalogue stands in for the built-in one).
        const auto it = std::ranges::find(m_catalogue, named->id, &Wallpaper::id);
        m_selected = it != m_catalogue.end() ? std::optional(*it) : named;
    }
}

bool WallpaperSections::isSelected(const Wallpaper& wallpaper) const { return m_selected && *m_selected == wallpaper; }

std::optional<WallpaperSections::Category> WallpaperSections::selectedFamily() const {
    if (!m_selected) return std::nullopt;
    return m_selected->category;
}

std::vector<Wallpaper> WallpaperSections::wallpapers(std::optional<Category> family, const State& state) const {
    std::vector<Wallpaper> out;
    if (!family) {
        for (const std::string& id : state.favoriteIDs) {
            const auto it = std::ranges::find(m_catalogue, std::string_view(id), &Wallpaper::id);
            if (it != m_catalogue.end()) out.push_back(*it);
        }
        return out;
    }
    for (const Wallpaper& wallpaper : m_catalogue)
        if (wallpaper.category == *family && (!wallpaper.isRetired || isSelected(wallpaper))) out.push_back(wallpaper);
    return out;
}

std::vector<WallpaperSections::Category> WallpaperSections::wallpaperFamilies(const State& state) const {
    std::vector<Category> families;
    for (const Wallpaper& wallpaper : m_catalogue) {
        if (std::ranges::find(families, wallpaper.category) != families.end()) continue;
        // A family is offered when it has entries that are not retired.
        const bool offered = std::ranges::any_of(m_catalogue, [&](const Wallpaper& w) {
            return w.category == wallpaper.category && !w.isRetired;
        });
        if (offered && !wallpapers(wallpaper.category, state).empty()) families.push_back(wallpaper.category);
    }
    std::ranges::sort(families);
    return families;
}

std::vector<WallpaperSections::Category> WallpaperSections::visibleFamilies(const State& state) const {
    const std::vector<Category> all = wallpaperFamilies(state);
    if (state.showsAllFamilies) return all;
    std::vector<Category> visible = all;
    if (visible.size() > kCollapsedFamilies) visible.resize(kCollapsedFamilies);
    const auto selected = selectedFamily();
    if (selected && std::ranges::find(visible, *selected) == visible.end() &&
        std::ranges::find(all, *selected) != all.end() && !visible.empty())
        visible.back() = *selected;
    return visible;
}

bool WallpaperSections::isFamilyExpanded(const std::string& key, const std::vector<Wallpaper>& wallpapers,
                                         const State& state) const {
    if (state.expandedFamilies.contains(key)) return true;
    if (wallpapers.size() <= kCollapsedCount || !m_selected) return false;
    const auto it = std::ranges::find(wallpapers, *m_selected);
    return it != wallpapers.end() && static_cast<std::size_t>(it - wallpapers.begin()) >= kCollapsedCount;
}

bool WallpaperSections::isExpansionForced(const std::string& key, const std::vector<Wallpaper>& wallpapers,
                                          const State& state) const {
    return isFamilyExpanded(key, wallpapers, state) && !state.expandedFamilies.contains(key);
}

std::optional<std::string> WallpaperSections::expandLabel(std::size_t count, bool expanded) {
    if (count <= kCollapsedCount) return std::nullopt;
    return expanded ? std::string("Less") : "All " + std::to_string(count);
}

std::optional<Wallpaper> WallpaperSections::randomWallpaper(std::mt19937& random) const {
    std::vector<Wallpaper> candidates;
    for (const Wallpaper& wallpaper : m_catalogue)
        if (!wallpaper.isRetired && !isSelected(wallpaper)) candidates.push_back(wallpaper);
    if (candidates.empty()) return std::nullopt;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    return candidates[pick(random)];
}

}  // namespace annotation
